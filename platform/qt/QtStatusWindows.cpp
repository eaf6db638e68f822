#include "platform/qt/QtStatusWindows.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QStyleHints>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/qt/QtFrames.h"
#include "platform/qt/QtSession.h"

#ifndef TARVEN_VERSION
#define TARVEN_VERSION "0"
#endif

namespace tarven {

namespace {

QFont pixelFont(int pixels, bool bold = false, bool italic = false) {
  QFont f("Arial");
  f.setPixelSize(pixels);
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

// The program's small picture: a clock face over the two population curves
// of the model, drawn here so that no image file has to ship.
QPixmap programPicture() {
  // Drawn at the screen's scale, so that it stays sharp at a scale of 2.
  const qreal scale = qApp ? qApp->devicePixelRatio() : 1.0;
  QPixmap pm(QSize(33, 33) * scale);
  pm.setDevicePixelRatio(scale);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor(0, 0, 128), 2));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(1.5, 1.5, 30, 30));
  // prey (green) and predators (red) as two offset waves
  QPainterPath prey, foxes;
  for (int x = 4; x <= 29; ++x) {
    double t = (x - 4) / 25.0 * 6.283;
    QPointF a(x, 18 - 6 * std::sin(t)), b(x, 20 - 4 * std::sin(t - 1.2));
    if (x == 4) {
      prey.moveTo(a);
      foxes.moveTo(b);
    } else {
      prey.lineTo(a);
      foxes.lineTo(b);
    }
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0, 150, 0), 1.5));
  p.drawPath(prey);
  p.setPen(QPen(QColor(200, 0, 0), 1.5));
  p.drawPath(foxes);
  // the clock's hands
  p.setPen(QPen(QColor(0, 0, 128), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(16.5, 16.5), QPointF(16.5, 6));
  p.drawLine(QPointF(16.5, 16.5), QPointF(24, 16.5));
  return pm;
}

QLineEdit* displayField(QWidget* parent, const char* name, const QRect& place) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setGeometry(place);
  e->setEnabled(false);
  e->setFocusPolicy(Qt::NoFocus);
  // Disabled fields still have to be read at a glance: dark text, not grey.
  QPalette pal = e->palette();
  pal.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
  pal.setColor(QPalette::Disabled, QPalette::Base, Qt::white);
  e->setPalette(pal);
  return e;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& place,
              const QFont& font) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setGeometry(place);
  l->setFont(font);
  return l;
}

}  // namespace

OkButton::OkButton(QWidget* parent) : QPushButton("OK", parent) {}

void OkButton::keyPressEvent(QKeyEvent* event) {
  // Any key that types a character (space, Enter and Escape included) is an
  // OK. The button's own press-and-release on Space or Enter would give a
  // second OK, which the next wait would then take: handle the key here only.
  if (!event->text().isEmpty() && onCharacter) {
    event->accept();
    onCharacter();
    return;
  }
  QPushButton::keyPressEvent(event);
}

TfPresen1::TfPresen1(const QString& title) : QWidget(nullptr, Qt::Window) {
  setObjectName("TfPresen1");
  setWindowTitle(title);
  setFixedSize(732, 62);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0, 255, 255));  // aqua
  setPalette(pal);
  // A dialog-like border: no maximise button, and the size is fixed anyway.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

  auto* image = new QLabel(this);
  image->setObjectName("Image1");
  image->setGeometry(0, 0, 33, 33);
  image->setPixmap(programPicture());

  label(this, "Label1", "TARVEN", QRect(40, 0, 130, 37), pixelFont(32, true));
  label(this, "Label3", QString("Version %1").arg(TARVEN_VERSION), QRect(32, 40, 140, 11),
        pixelFont(9));
  label(this, "Label2", "Built on the TARVEN run time", QRect(40, 48, 136, 11), pixelFont(9));

  Mensajes = displayField(this, "Mensajes", QRect(176, 8, 145, 24));
  Mensajes->setText("Start");
  // Read by name to a screen reader: what each field holds, not its text.
  Mensajes->setAccessibleName("Message");

  Button1 = new OkButton(this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(328, 8, 33, 25);
  Button1->setAccessibleDescription("Lets the program go on whenever it waits");
  connect(Button1, &QPushButton::clicked, this, [this] {
    if (onOK) onOK();
  });
  Button1->onCharacter = [this] {
    if (onOK) onOK();
  };

  Repli = displayField(this, "Repli", QRect(376, 8, 57, 24));
  Repli->setAccessibleName("Replication");
  label(this, "Label4", "Replication", QRect(376, 40, 70, 11), pixelFont(9, true, true));

  SimTime = displayField(this, "SimTime", QRect(448, 8, 97, 24));
  SimTime->setAccessibleName("Simulation Time");
  SimTime->setFont(pixelFont(13, true));
  SimTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Repli->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label(this, "Reloj", "Simulation Time:", QRect(456, 41, 100, 11), pixelFont(9, true, true));

  // Alt+I interrupts from the keyboard, wherever the focus is in the window.
  Interrumpir = new QPushButton("&Interrupt", this);
  Interrumpir->setObjectName("Interrumpir");
  Interrumpir->setGeometry(568, 8, 145, 25);
  Interrumpir->setEnabled(false);
  Interrumpir->setAccessibleDescription("Breaks into the running simulation");
  connect(Interrumpir, &QPushButton::clicked, this, [this] {
    if (onInterrupt) onInterrupt();
  });
  Button1->setFocus();
}

void TfPresen1::useNarrowLayout() {
  if (narrow_) return;
  narrow_ = true;
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child->x() < NarrowCut) child->hide();
    else child->move(child->x() - NarrowCut, child->y());
  }
  setFixedSize(width() - NarrowCut, height());
}

void TfPresen1::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // The second click of a double-click on a menu item above the window.
  if (SecondClickOfMenuPick(event->globalPosition().toPoint())) return;
  if (onOK) onOK();
}

void TfPresen1::closeEvent(QCloseEvent* event) {
  event->accept();
  if (!quiet_ && onClose) onClose();
}

void TfPresen1::closeQuietly() {
  quiet_ = true;
  close();
}

TfPresen2::TfPresen2() : QWidget(nullptr, Qt::Window) {
  setObjectName("TfPresen2");
  setWindowTitle("Running options");
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(192, 192, 192));  // silver
  // The disabled trace button's caption, dark enough to read on silver.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    pal.setColor(QPalette::Disabled, role, QColor(80, 80, 80));
  setPalette(pal);

  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  auto radio = [&](const char* name, const char* text, int y, char option) {
    auto* r = new QRadioButton(text, this);
    r->setObjectName(name);
    r->setGeometry(16, y, 113, 17);
    group->addButton(r);
    connect(r, &QRadioButton::clicked, this, [this, option] {
      if (onOption) onOption(option);
    });
    return r;
  };
  ActivaTrace = radio("ActivaTrace", "&Activate Trace", 16, 'T');
  SuspendTrace = radio("SuspendTrace", "&Suspend Trace", 48, 'U');
  SuspendTrace->setEnabled(false);
  GoToMenu = radio("GoToMenu", "&Go To Menu", 80, 'M');
  GoToMenu->setAutoFillBackground(true);
  QPalette teal = GoToMenu->palette();
  teal.setColor(QPalette::Window, QColor(0, 128, 128));
  teal.setColor(QPalette::Button, QColor(0, 128, 128));
  teal.setColor(QPalette::Disabled, QPalette::WindowText, Qt::black);
  GoToMenu->setPalette(teal);
}

void TfPresen2::closeEvent(QCloseEvent* event) {
  event->accept();
  if (onClose) onClose();
}

void TfPresen2::keyPressEvent(QKeyEvent* event) {
  // Enter chooses the option that has the focus, as Space and a click do;
  // Escape is the close box.
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (auto* b = qobject_cast<QRadioButton*>(focusWidget()); b && b->isEnabled()) {
      event->accept();
      b->click();
      return;
    }
  } else if (key == Qt::Key_Escape) {
    event->accept();
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

QRadioButton* TfPresen2::button(char option) const {
  switch (option) {
    case 'T': return ActivaTrace;
    case 'U': return SuspendTrace;
    case 'M': return GoToMenu;
    default: return nullptr;
  }
}

void TfPresen2::select(char option) {
  if (QRadioButton* b = button(option)) b->setChecked(true);
}

namespace {

struct LastPick {
  QElapsedTimer since;
  QPoint at;
};

LastPick& lastPick() {
  static LastPick p;
  return p;
}

}  // namespace

void NoteMenuPick() {
  lastPick().at = QCursor::pos();
  lastPick().since.start();
}

bool SecondClickOfMenuPick(const QPoint& global) {
  const LastPick& p = lastPick();
  const QStyleHints* hints = QGuiApplication::styleHints();
  return p.since.isValid() && p.since.elapsed() < hints->mouseDoubleClickInterval() &&
         (global - p.at).manhattanLength() <= 2 * hints->mouseDoubleClickDistance();
}

bool SecondClickFilter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      swallowing_ =
          SecondClickOfMenuPick(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      if (swallowing_) return true;
      break;
    case QEvent::MouseButtonRelease:
      if (swallowing_) {
        swallowing_ = false;
        return true;
      }
      break;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

void UseLegibleDisabledText() {
  QPalette pal = QApplication::palette();
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    pal.setColor(QPalette::Disabled, role, QColor(DisabledTextColour));
  QApplication::setPalette(pal);
}

// --- QtStatusWindows ----------------------------------------------------------------

QtStatusWindows::QtStatusWindows(QtSession& session) : session_(session) {
  sinceClockPaint_.start();
}

QtStatusWindows::~QtStatusWindows() = default;

void QtStatusWindows::createStatusWindows(const std::string& title) {
  status_ = std::make_unique<TfPresen1>(qs(title));
  // Started from a menu, a person may not know the working folder, where the
  // output files go and the file dialogs start.
  status_->setToolTip("The output files are in " + QDir::currentPath());
  status_->onOK = [this] {
    ++okCount_;
    if (personOk_) {
      Answer person;
      person.byPerson = true;
      if (!session_.endingNow()) session_.user().record(*personOk_, person);
      personOk_.reset();
    } else if (!scripted && !inWaitForOk && onStrayOk) {
      onStrayOk();
    }
    if (session_.events.okPressed) session_.events.okPressed();
  };
  status_->onInterrupt = [this] {
    if (!scripted && !session_.endingNow() && onPersonInterrupt) onPersonInterrupt();
    if (session_.events.interruptClicked) session_.events.interruptClicked();
  };
  status_->onClose = [this] {
    if (!scripted && !session_.endingNow() && onPersonClose) onPersonClose();
    if (session_.events.statusClosed) session_.events.statusClosed();
  };

  options_ = std::make_unique<TfPresen2>();
  options_->onClose = [this] {
    if (!scripted && !session_.endingNow() && onPersonOptionsClosed) onPersonOptionsClosed();
    // The run stays held until Interrupt is pressed again: the keyboard goes
    // where Alt+I does that.
    if (!session_.endingNow()) bringToFront(true);
  };
  options_->onOption = [this](char option) {
    if (!scripted && onPersonOption) onPersonOption(option);
    if (session_.events.optionChosen) session_.events.optionChosen(option);
  };

  // The status window's client size is fixed; its frame goes to the screen's
  // top left corner.
  ShowByFrame(status_.get(), QPoint(0, 0));
  // Scaled up on a small screen, the window would run off its right edge and
  // take Interrupt with it: it is narrowed and placed again.
  if (QScreen* screen = status_->screen()) {
    const QRect area = screen->availableGeometry();
    if (FrameGeometry(status_.get()).right() > area.right()) {
      status_->useNarrowLayout();
      ShowByFrame(status_.get(), QPoint(0, 0));
    }
  }
  status_->raise();
  status_->activateWindow();
  status_->Button1->setFocus();
}

void QtStatusWindows::setStatusMessage(const std::string& text) {
  if (status_) status_->Mensajes->setText(qs(text));
}

void QtStatusWindows::setSimTime(const std::string& text) {
  takeClockNumbers();
  simTime_ = text;
  clockDirty_ = true;
}

void QtStatusWindows::setReplication(const std::string& text) {
  takeClockNumbers();
  replication_ = text;
  clockDirty_ = true;
}

void QtStatusWindows::setClock(std::int32_t replication, double time) {
  clockReplication_ = replication;
  clockTime_ = time;
  clockAsNumbers_ = true;
  clockDirty_ = true;
}

void QtStatusWindows::takeClockNumbers() {
  if (!clockAsNumbers_) return;
  simTime_ = ClockText(clockTime_);
  replication_ = ReplicationText(clockReplication_);
  clockAsNumbers_ = false;
}

void QtStatusWindows::flushClock(bool force) {
  if (!clockDirty_ || !status_) return;
  // During a run messages are processed at most once per tick of the
  // system's coarse clock (4 ms on most desktops): showing the clock from
  // 29 ms on keeps it at least every 33 ms, 30 times a second.
  if (!force && sinceClockPaint_.elapsed() < 29) return;
  takeClockNumbers();
  // A field set to the text it shows is laid out and repainted all the
  // same: the replication, which a run leaves as it is, is set when it
  // changes.
  for (auto [field, text] :
       {std::pair{status_->SimTime, qs(simTime_)}, std::pair{status_->Repli, qs(replication_)}})
    if (field->text() != text) field->setText(text);
  clockDirty_ = false;
  sinceClockPaint_.restart();
}

void QtStatusWindows::setInterruptEnabled(bool on) {
  if (status_) status_->Interrumpir->setEnabled(on);
}

void QtStatusWindows::showRunningOptions(bool visible) {
  if (!options_) return;
  if (visible) {
    ShowPlaced(options_.get(), QPoint(3, 150), QSize(153, 141), true);
    // In front of the graphs it overlaps, with the keyboard on the first
    // button that can be chosen and its focus mark showing (a focus given as
    // by the Tab key draws the mark).
    BringToFront(options_.get(), true);
    options_->setAttribute(Qt::WA_KeyboardFocusChange);  // the focus mark, whenever it activates
    for (QRadioButton* b : {options_->ActivaTrace, options_->SuspendTrace, options_->GoToMenu})
      if (b->isEnabled()) {
        b->setFocus(Qt::TabFocusReason);
        break;
      }
  } else {
    options_->hide();
  }
}

void QtStatusWindows::bringToFront(bool focus) {
  if (!status_ || !status_->isVisible()) return;
  BringToFront(status_.get(), focus);
  if (focus) status_->Button1->setFocus(Qt::OtherFocusReason);
}

void QtStatusWindows::setRunningOptionEnabled(char option, bool enabled) {
  if (!options_) return;
  if (QRadioButton* b = options_->button(option)) b->setEnabled(enabled);
}

void QtStatusWindows::selectRunningOption(char option) {
  if (options_) options_->select(option);
}

void QtStatusWindows::close() {
  if (options_) options_->hide();
  if (status_ && status_->isVisible()) status_->closeQuietly();
}

}  // namespace tarven
