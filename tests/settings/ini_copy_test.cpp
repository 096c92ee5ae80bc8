// The in-memory copy of the settings file on its own: the cost of reading a file of millions of
// lines, copies that outlive what they were copied from, and the comparison with a text that
// stands in for building the text at the close.
#include "ini_copy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace {

// Every allocation through operator new in this program, counted.
std::atomic<long> allocations{0};

void* allocate(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace dorvane {
namespace {

template<typename Row> std::string rowName(const ::testing::TestParamInfo<Row>& row) {
    return row.param.name;
}

constexpr int kManyLines = 200'000;

// A settings file of many lines, each longer than a string keeps without a heap block.
struct ManyLines {
    const char* name;
    std::string (*line)(int n);
    std::string header; // before the lines
};

void PrintTo(const ManyLines& c, std::ostream* os) { *os << c.name; }

std::string numbered(const char* before, int n, const char* after) {
    return before + std::to_string(1'000'000 + n) + after;
}

const ManyLines manyLines[] = {
    {"crlf_lines", [](int n) { return numbered("k", n, "=vvvvvvvvvvvvvvvvvvvv\r\n"); },
     "[TMainForm]\r\n"},
    {"cr_only_lines", [](int n) { return numbered("k", n, "=vvvvvvvvvvvvvvvvvvvv\r"); },
     "[TMainForm]\r"},
    {"blanks_around_equals", [](int n) { return numbered("k", n, " =  vvvvvvvvvvvvvvvv\n"); },
     "[TMainForm]\n"},
    {"sections", [](int n) { return numbered("[s", n, "vvvvvvvvvvvvvvvvvvvv]\r\n"); }, ""},
};

class ReadingManyLines : public ::testing::TestWithParam<ManyLines> {};

// Reading costs a few allocations, not one per line; and what was read is all there.
TEST_P(ReadingManyLines, AllocatesForFewOfThem) {
    const auto& c = GetParam();
    std::string text = c.header;
    for (int n = 0; n < kManyLines; ++n)
        text += c.line(n);
    const auto bytes = std::make_shared<const std::string>(std::move(text));

    const long before = allocations;
    const IniCopy copy = IniCopy::fromText(bytes);
    const long made = allocations - before;

    // The growth of the two lists, the shared text and the normalised lines: a few dozen.
    EXPECT_LT(made, 100);
    std::size_t lines = 0;
    for (const auto& section : copy.sections())
        lines += section.lines.size();
    EXPECT_EQ(lines + copy.sections().size(), kManyLines + (c.header.empty() ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(IniCopy, ReadingManyLines, ::testing::ValuesIn(manyLines),
                         rowName<ManyLines>);

// The list of a file's sections is sized from the density of its start: doubled from nothing it
// moved every section of a large file about twenty times and took twice the memory.
TEST(IniCopy, ReadingManySectionsSizesTheirListOnce) {
    std::string text;
    for (int n = 0; n < kManyLines; ++n)
        text += numbered("[s", n, "]\r\n");
    const auto bytes = std::make_shared<const std::string>(std::move(text));
    const long before = allocations;
    const IniCopy copy = IniCopy::fromText(bytes);
    const long made = allocations - before;
    EXPECT_LT(made, 14); // doubling took 20; sized from the start, 10
    ASSERT_EQ(copy.sections().size(), static_cast<std::size_t>(kManyLines));
    EXPECT_EQ(copy.sections().back().name, "s1199999");
}

// Texts whose lines view the read bytes, normalised lines and put lines alike.
struct CopyCase {
    const char* name;
    const char* text;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

const CopyCase copyCases[] = {
    {"plain", "[A]\r\nk=v\r\nx\r\n\r\n[B]\r\nk=w\r\n"},
    {"normalised", "\xEF\xBB\xBF[ A ]\rk = v\r  x  \n[B]\nk\t=\tw"},
    {"empty", ""},
};

class Copies : public ::testing::TestWithParam<CopyCase> {};

// A copy stays whole when the copy it was made from is changed and destroyed, and neither sees
// the other's changes.
TEST_P(Copies, OutliveTheirOriginal) {
    const auto& c = GetParam();
    auto original = std::make_unique<IniCopy>(IniCopy::fromText(std::string(c.text)));
    original->put("A", "k", "put before the copy");
    const std::string expected = original->toText();
    IniCopy copy = *original;
    original->put("A", "k", "put after the copy");
    original->put("New", "n", "1");
    original.reset();
    EXPECT_EQ(copy.toText(), expected);
    EXPECT_EQ(copy.find("a", "K"), "put before the copy");
    EXPECT_FALSE(copy.hasLines("New"));

    IniCopy later = copy;
    later.put("B", "k", "changed");
    EXPECT_EQ(copy.toText(), expected);
    EXPECT_EQ(later.find("B", "k"), "changed");
}

// hasText agrees with building the text: true for the text itself, false for every text that
// differs from it by one byte more, less or changed, at the start, inside and at the end.
TEST_P(Copies, HasTextOnlyForTheirOwnText) {
    const auto& c = GetParam();
    IniCopy copy = IniCopy::fromText(std::string(c.text));
    copy.put("A", "added", "1");
    const std::string text = copy.toText();
    EXPECT_TRUE(copy.hasText(text));
    for (const std::size_t at : {std::size_t{0}, text.size() / 2, text.size() - 1}) {
        std::string changed = text;
        changed[at] = changed[at] == 'z' ? 'y' : 'z';
        EXPECT_FALSE(copy.hasText(changed)) << "changed at " << at;
        EXPECT_FALSE(copy.hasText(std::string(text).erase(at, 1))) << "byte removed at " << at;
        EXPECT_FALSE(copy.hasText(std::string(text).insert(at, 1, '\n'))) << "inserted at " << at;
    }
    EXPECT_FALSE(copy.hasText(text + "\r\n"));
    EXPECT_TRUE(IniCopy().hasText(""));
    EXPECT_FALSE(IniCopy().hasText("\r\n"));
}

INSTANTIATE_TEST_SUITE_P(IniCopy, Copies, ::testing::ValuesIn(copyCases), rowName<CopyCase>);

} // namespace
} // namespace dorvane
