/*
 * Maps a file name to the picture type it asks for, a type to its extension, and a type to the
 * surface's matching save call; a bitmap is the fallback in each direction.
 */
#include "platform/GraphicSurface.h"

namespace tarven {

PictureType PictureTypeOfName(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  // Only a dot after the last slash counts, so "out.d/pic" is a bitmap; "pic." leaves an empty
  // extension, which also falls to a bitmap.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return PictureType::Bmp;
  std::string ext = path.substr(dot + 1);
  // ASCII lowercasing, so "PIC.PNG" reads as "png".
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (ext == "png") return PictureType::Png;
  if (ext == "svg") return PictureType::Svg;
  if (ext == "pdf") return PictureType::Pdf;
  return PictureType::Bmp;
}

const char* PictureExtension(PictureType type) {
  switch (type) {
    case PictureType::Png: return "png";
    case PictureType::Svg: return "svg";
    case PictureType::Pdf: return "pdf";
    case PictureType::Bmp: break;
  }
  return "bmp";
}

bool SavePictureAs(const GraphicSurface& surface, PictureType type, const std::string& path,
                   std::string* error) {
  switch (type) {
    case PictureType::Png: return surface.savePng(path, error);
    case PictureType::Svg: return surface.saveSvg(path, error);
    case PictureType::Pdf: return surface.savePdf(path, error);
    case PictureType::Bmp: break;
  }
  // A bitmap, and any type not listed above, goes to saveBmp.
  return surface.saveBmp(path, error);
}

}  // namespace tarven
