/*
 * Tests suffixOfNameFilter, which returns the extension of a file-dialog name filter's first
 * pattern. It returns the given fallback when that pattern is not a plain "*.ext", as with "*",
 * "*.*" or "*.tar*", or when there is no pattern.
 */
#include "output/save_suffix.h"

#include <gtest/gtest.h>

using namespace strovex;

// A filter with several patterns yields the suffix of its first, and parentheses in the
// description do not get in the way.
TEST(FileNames, SuffixOfTheSelectedSaveType)
{
    const char *const cases[][2] = {
        {"Quillmark XML Command File (*.xml)", "xml"},
        {"Dot File (*.dot)", "dot"},
        {"Directed Graph Markup Language File (*.dgml)", "dgml"},
        {"Pictures (*.png *.bmp)", "png"},
        {"Text (Windows) (*.txt)", "txt"},
        {"*.csv", "csv"},
        {"All files (*)", "fallback"},
        {"Any (*.*)", "fallback"},
        {"Archives (*.tar*)", "fallback"},
        {"No pattern", "fallback"},
        {"", "fallback"},
    };
    for (const auto &[filter, suffix] : cases)
        EXPECT_EQ(suffixOfNameFilter(QString::fromLatin1(filter), QStringLiteral("fallback")), QString::fromLatin1(suffix)) << filter;
}
