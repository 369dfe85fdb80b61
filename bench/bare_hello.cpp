// The floor of a start-up: a bare C++ program that prints a line, built as
// the project's programs are.
#include <iostream>

int main() {
  std::cout << "hello\n";
  return 0;
}
