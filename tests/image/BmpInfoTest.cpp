// Bmp::printInfo's report on standard output, captured by GoogleTest, which
// points the process's file descriptor 1 at a file: that needs a process of
// its own (under Node.js, descriptor 1 is Node's), hence a binary apart.
#include "BmpTestSupport.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <iostream>
#include <locale>

namespace cone {

using namespace bmptest;

namespace {

TEST(BmpInfo, PrintsTheFourNumbers) {
    Bmp empty;
    testing::internal::CaptureStdout();
    empty.printInfo();
    EXPECT_EQ("===== Bmp =====\nWidth: 0 pixels\nHeight: 0 pixels\nBit Count: 0 bits\n"
              "Data Size: 0 bytes\n\n",
              testing::internal::GetCapturedStdout());

    const Bytes file = picture3x2(true);
    Bmp bmp;
    ASSERT_TRUE(bmp.decode(file.data(), file.size()));
    testing::internal::CaptureStdout();
    bmp.printInfo();
    EXPECT_EQ("===== Bmp =====\nWidth: 3 pixels\nHeight: 2 pixels\nBit Count: 24 bits\n"
              "Data Size: 18 bytes\n\n",
              testing::internal::GetCapturedStdout());
}

// Groups of three digits with a comma, as en_US would print them, without
// depending on which locales the machine has installed.
struct ThousandsGrouping : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
};

// Whatever someone left on std::cout - hexadecimal, a pending width, a
// grouping locale - the report stays decimal and unpadded.
TEST(BmpInfo, IgnoresTheFlagsAndLocaleOfStandardOutput) {
    const Bytes file = makeBmp(1500, 1, 8, 0, Bytes(1500, 3));
    Bmp bmp;
    ASSERT_TRUE(bmp.decode(file.data(), file.size()));
    const std::string expected = "===== Bmp =====\nWidth: 1500 pixels\nHeight: 1 pixels\n"
                                 "Bit Count: 8 bits\nData Size: 1500 bytes\n\n";
    const struct {
        const char* name;
        void (*prepare)(std::ostream&);
    } cases[] = {
        {"hex, showbase, width 40",
         [](std::ostream& out) { out << std::hex << std::showbase << std::setw(40); }},
        {"grouping locale",
         [](std::ostream& out) {
             out.imbue(std::locale(std::locale::classic(), new ThousandsGrouping));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::ios::fmtflags flags = std::cout.flags();
        const std::locale locale = std::cout.getloc();
        testing::internal::CaptureStdout();
        c.prepare(std::cout);
        bmp.printInfo();
        std::cout.flags(flags);
        std::cout.width(0);
        std::cout.imbue(locale);
        EXPECT_EQ(expected, testing::internal::GetCapturedStdout());
    }
}

} // namespace

} // namespace cone
