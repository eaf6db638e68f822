// The floor of any start: a C++ program that links only the C++ library.
#include <cstdio>

int main() { return std::puts("") < 0; }
