#pragma once
// A graphic window's picture as a drawing: the same primitives the raster
// surface is given (lines, pixels, filled rectangles, texts), kept as they
// were asked for and written on demand as SVG or PDF at the raster
// picture's geometry, one unit per pixel. It is fed beside the raster
// surface (PictureSurface), so a picture saved as a drawing is the picture on
// the screen, scalable for a handout or a paper.
//
// Only what is still visible is kept: a fill of the whole picture (a graph's
// full redraw begins with one) drops everything drawn before it. A long run
// draws its curves over the same pixels again and again: past
// ExactPrimitives kept, a line drawn exactly as one already kept is not kept
// again (it could only change which of two crossing lines lies on top at
// their crossing), so the drawing stays the size of what it shows.

#include <QFontMetrics>
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/GraphicSurface.h"
#include "platform/raster/RasterSurface.h"
#include "platform/raster/ScaledSurface.h"

namespace tarven {

class VectorSurface {
 public:
  VectorSurface(int width, int height);

  void drawLine(int x1, int y1, int x2, int y2, Colour colour, int style, int width) {
    // Past ExactPrimitives a curve of millions of points mostly draws again
    // one of the lines it drew last: those answer here, before any work.
    if (ops_.size() >= ExactPrimitives && style != 5 &&
        answeredLately(lineKey(x1, y1, x2, y2, colour, style, width)))
      return;
    keepLine(x1, y1, x2, y2, colour, style, width);
  }
  void setPixel(int x, int y, Colour colour);
  void fillRect(int x, int y, int w, int h, Colour colour);
  // `boxWidth` and `boxHeight`: the text's box as the raster surface
  // measured it, painted first when `box` is given; `ascent`: the raster
  // font's, which puts the baseline where the raster's is.
  void drawText(int x, int y, const std::string& utf8, const FontSpec& font, Colour colour,
                const Colour* box, int boxWidth, int boxHeight, int ascent);

  // The drawing as SVG text.
  std::string svg() const;
  bool saveSvg(const std::string& path, std::string* error) const;
  // The drawing as a one-page PDF whose page is the picture, one point per
  // pixel.
  bool savePdf(const std::string& path, std::string* error) const;

  // The primitives kept (for tests and for the memory they take).
  std::size_t size() const { return ops_.size(); }
  static constexpr std::size_t ExactPrimitives = 200000;

 private:
  struct Op {
    enum class Kind : unsigned char { Line, Rect, Text } kind;
    unsigned char style = 0;
    Colour colour = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Rect: x, y, width, height
    int width = 1;                       // Line: pen width; Text: index into texts_
  };
  struct Text {
    std::string utf8;
    std::uint32_t font = 0;  // index into fonts_
    int ascent = 0;
  };

  // The primitives in blocks that never move: a long run keeps tens of
  // thousands, and a vector that doubles would copy them all into fresh
  // memory again and again (a batch run's pages were mostly these copies).
  class Ops {
   public:
    Ops() = default;
    // A copy (a picture kept as it stood) holds what is drawn, no more.
    Ops(const Ops& other) {
      for (const Op& op : other) push_back(op);
    }
    Ops& operator=(const Ops& other) {
      if (this != &other) {
        Ops copy(other);
        *this = std::move(copy);
      }
      return *this;
    }
    Ops(Ops&&) noexcept = default;
    Ops& operator=(Ops&&) noexcept = default;
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Op& operator[](std::size_t i) const { return blocks_[i / BlockOps][i % BlockOps]; }
    Op& back() { return blocks_[(size_ - 1) / BlockOps][(size_ - 1) % BlockOps]; }
    void push_back(const Op& op) {
      if (size_ == blocks_.size() * BlockOps) blocks_.push_back(std::make_unique<Op[]>(BlockOps));
      blocks_[size_ / BlockOps][size_ % BlockOps] = op;
      ++size_;
    }
    // The blocks stay for what is drawn next.
    void clear() { size_ = 0; }
    struct Iterator {
      const Ops* ops;
      std::size_t i;
      const Op& operator*() const { return (*ops)[i]; }
      Iterator& operator++() {
        ++i;
        return *this;
      }
      bool operator!=(const Iterator& other) const { return i != other.i; }
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size_}; }

   private:
    static constexpr std::size_t BlockOps = 2048;
    std::vector<std::unique_ptr<Op[]>> blocks_;
    std::size_t size_ = 0;
  };

  struct LineKey {
    std::uint64_t from, to, pen;
    bool operator==(const LineKey&) const = default;
  };
  struct LineKeyHash {
    std::size_t operator()(const LineKey& k) const noexcept {
      return std::hash<std::uint64_t>()(k.from ^ (k.to * 0x9E3779B97F4A7C15u) ^
                                        (k.pen * 0xC2B2AE3D27D4EB4Fu));
    }
  };
  // The key of a line as kept: the colour without its top byte, pen style 6
  // as 0, the width at least 1 (the Op drawLine makes of it).
  static LineKey lineKey(int x1, int y1, int x2, int y2, Colour colour, int style, int width) {
    auto point = [](int x, int y) {
      return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) |
             static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 32;
    };
    return {point(x1, y1), point(x2, y2),
            static_cast<std::uint64_t>(colour & 0xFFFFFF) |
                std::uint64_t{static_cast<unsigned char>(style == 6 ? 0 : style)} << 24 |
                static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::max(1, width))) << 32};
  }
  static LineKey keyOf(const Op& line) {
    return lineKey(line.x1, line.y1, line.x2, line.y2, line.colour, line.style, line.width);
  }
  // The line is in recent_ at one of the two places the last looks found
  // theirs: the curves of a graph take turns, each drawing its segment.
  bool answeredLately(const LineKey& key) const {
    return (lateHits_[0] < recentCount_ && recent_[lateHits_[0]] == key) ||
           (lateHits_[1] < recentCount_ && recent_[lateHits_[1]] == key);
  }
  void keepLine(int x1, int y1, int x2, int y2, Colour colour, int style, int width);
  // The SVG text, a piece at a time.
  void svgPieces(const PieceSink& put) const;

  int width_, height_;
  Ops ops_;
  // The lines kept, once there are more than ExactPrimitives primitives.
  std::unordered_set<LineKey, LineKeyHash> lines_;
  // The last few lines looked up in lines_ (all of them in it): a curve of
  // millions of points draws the same few segments over and over, and these
  // answer without a look into the large set.
  static constexpr std::size_t RecentLines = 8;
  std::array<LineKey, RecentLines> recent_{};
  std::size_t recentCount_ = 0, recentNext_ = 0;
  // Where in recent_ the last two looks that found their line found it.
  std::array<std::size_t, 2> lateHits_{};
  // A text erased is written again as it was: it takes the same entry.
  std::vector<Text> texts_;
  std::vector<FontSpec> fonts_;
};

// The surface a graphic window draws on: the raster picture that the window
// shows and the drawing beside it, fed by the same calls. Reads (pixels,
// text sizes) come from the raster picture.
class PictureSurface : public GraphicSurface {
 public:
  PictureSurface(int width, int height)
      : raster_(width, height), vector_(raster_.width(), raster_.height()) {}

  RasterSurface& raster() { return raster_; }
  const RasterSurface& raster() const { return raster_; }
  const VectorSurface& drawing() const { return vector_; }
  // The picture drawn again at a screen's scale, from here on (call it
  // before drawing); null when not asked for.
  void showScaled(double scale) {
    scaled_ = std::make_unique<ScaledSurface>(raster_.width(), raster_.height(), scale);
  }
  const ScaledSurface* scaled() const { return scaled_.get(); }

  int width() const override { return raster_.width(); }
  int height() const override { return raster_.height(); }
  void drawLine(int x1, int y1, int x2, int y2, Colour colour, int style, int width) override {
    raster_.drawLine(x1, y1, x2, y2, colour, style, width);
    vector_.drawLine(x1, y1, x2, y2, colour, style, width);
    if (scaled_) scaled_->drawLine(x1, y1, x2, y2, colour, style, width);
  }
  // The pixels (raster and scaled) already hold it; the drawing keeps every
  // primitive as asked for.
  void drawLineAgain(int x1, int y1, int x2, int y2, Colour colour, int style, int width) override {
    vector_.drawLine(x1, y1, x2, y2, colour, style, width);
  }
  void setPixel(int x, int y, Colour colour) override {
    raster_.setPixel(x, y, colour);
    vector_.setPixel(x, y, colour);
    if (scaled_) scaled_->setPixel(x, y, colour);
  }
  Colour pixel(int x, int y) const override { return raster_.pixel(x, y); }
  void fillRect(int x, int y, int w, int h, Colour colour) override {
    raster_.fillRect(x, y, w, h, colour);
    vector_.fillRect(x, y, w, h, colour);
    if (scaled_) scaled_->fillRect(x, y, w, h, colour);
  }
  void drawText(int x, int y, const std::string& utf8, const FontSpec& font, Colour colour,
                const Colour* box) override {
    raster_.drawText(x, y, utf8, font, colour, box);
    vector_.drawText(x, y, utf8, font, colour, box, box ? raster_.textWidth(utf8, font) : 0,
                     box ? raster_.textHeight(utf8, font) : 0, raster_.textAscent(font));
    if (scaled_)
      scaled_->drawText(x, y, utf8, font, colour, box, box ? raster_.textWidth(utf8, font) : 0,
                        box ? raster_.textHeight(utf8, font) : 0, raster_.textAscent(font));
  }
  void beginTurn(int x, int y, int cols, int rows, Colour ground) override {
    if (scaled_) scaled_->beginTurn(x, y, cols, rows, ground);
  }
  void endTurn() override {
    if (scaled_) scaled_->endTurn();
  }
  int textWidth(const std::string& utf8, const FontSpec& font) const override {
    return raster_.textWidth(utf8, font);
  }
  int textHeight(const std::string& utf8, const FontSpec& font) const override {
    return raster_.textHeight(utf8, font);
  }
  bool saveBmp(const std::string& path, std::string* error) const override {
    return raster_.saveBmp(path, error);
  }
  bool savePng(const std::string& path, std::string* error) const override {
    return raster_.savePng(path, error);
  }
  bool saveSvg(const std::string& path, std::string* error) const override {
    return vector_.saveSvg(path, error);
  }
  bool savePdf(const std::string& path, std::string* error) const override {
    return vector_.savePdf(path, error);
  }

 private:
  RasterSurface raster_;
  VectorSurface vector_;
  std::unique_ptr<ScaledSurface> scaled_;
};

}  // namespace tarven
