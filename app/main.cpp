#include <cstdio>

int main() {
    std::puts("Fennatrope agent: the main window is not built yet.");
    return 0;
}
