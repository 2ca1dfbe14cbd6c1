// Prints what the BMP reader says about a file ("No error." when it reads
// it), so that the end-to-end tests expect the reader's own words wherever
// the program passes them on.
#include <iostream>

#include <cone/image/Bmp.h>

int main(int argc, char** argv) {
    cone::Bmp bmp;
    bmp.read(argc > 1 ? argv[1] : nullptr);
    std::cout << bmp.errorMessage() << '\n';
    return 0;
}
