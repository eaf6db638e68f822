// The floor of a program that maps every Qt library the program links
// (Widgets and PrintSupport over Gui and Core) without starting any of them.
#include <QPageSetupDialog>
#include <QWidget>

int main(int argc, char**) {
  // Never true: the calls only make the libraries needed.
  if (argc > 1000) {
    QWidget w;
    QPageSetupDialog d(nullptr, &w);
    return d.exec();
  }
  return 0;
}
