// The floor of a program that links QtGui (and QtCore) and uses it without a
// GUI application: an image made and filled.
#include <QImage>

int main() {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image.isNull();
}
