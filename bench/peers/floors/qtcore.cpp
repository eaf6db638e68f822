// The floor of a program that links QtCore and uses it (a string made).
#include <QString>

int main(int argc, char**) { return QString::number(argc).isEmpty(); }
