/*
 * Tests a Win32-style file search over a POSIX file system. List walks FindFirstFileA and
 * FindNextFileA into name and attribute pairs and closes the handle, and Names keeps only the
 * names. The first test checks the listing order, pattern matching, both path separators and
 * patterns relative to the working directory. The second test checks the attributes given to each
 * kind of item and which links are left out.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Win32/Windows.h"
#include "Support/TempDir.h"

namespace {

struct Item {
    std::string name;
    DWORD attributes;
};

// Returns matches in the order the find calls give them. An invalid first handle gives an empty
// vector, so "matched nothing" and "folder missing" look alike here.
std::vector<Item> List(const std::string& pattern)
{
    std::vector<Item> items;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return items;
    // A do-while is needed because FindFirstFileA already filled data with the first match; a
    // plain while would drop it.
    do
        items.push_back(Item{data.cFileName, data.dwFileAttributes});
    while (FindNextFileA(find, &data));
    EXPECT_TRUE(FindClose(find));
    return items;
}

std::vector<std::string> Names(const std::vector<Item>& items)
{
    std::vector<std::string> names;
    for (const Item& i : items)
        names.push_back(i.name);
    return names;
}

} // namespace

TEST(FindFileTest, ListsInOneStableCaseInsensitiveOrderAndMatchesPatternsAsWritten)
{
    TempDir dir;
    // "*" lists "B.lua" before "b.png" because the order ignores case ("b.lua" < "b.png"). "*.png"
    // still leaves out "c.PNG", and "?.png" leaves out "ab.png", so the pattern itself is matched
    // with case and '?' stands for exactly one character.
    for (const char* f : {"b.png", "B.lua", "a.png", "_x.txt", "c.PNG", "ab.png", ".hidden"})
        dir.WriteFile(f, "x");
    struct {
        std::string pattern;
        std::vector<std::string> expected;
    } cases[] = {
        {"*", {".", "..", ".hidden", "_x.txt", "a.png", "ab.png", "B.lua", "b.png", "c.PNG"}},
        {"*.png", {"a.png", "ab.png", "b.png"}},
        {"?.png", {"a.png", "b.png"}},
        {"a*", {"a.png", "ab.png"}},
        {"b.png", {"b.png"}},
        {"missing*", {}},
    };
    for (auto& c : cases)
        EXPECT_EQ(Names(List(dir.Path() + "/" + c.pattern)), c.expected) << c.pattern;
    // Either separator, and the working directory when no folder is given.
    EXPECT_EQ(Names(List(dir.Path() + "\\a*")), (std::vector<std::string>{"a.png", "ab.png"}));
    // From here on, the relative pattern "a*" is resolved against dir.
    ScopedCwd cwd(dir.Path());
    EXPECT_EQ(Names(List("a*")), (std::vector<std::string>{"a.png", "ab.png"}));
    // A folder that does not exist lists nothing rather than failing in a way the helper would
    // show.
    EXPECT_EQ(List(dir.Path() + "/nowhere/*").size(), 0u);
}

TEST(FindFileTest, AttributesFollowTheKindOfEachItem)
{
    TempDir dir;
    dir.WriteFile("plain.txt", "x");
    dir.WriteFile("locked.txt", "x");
    // Mode 0444 takes away write access, which the cases expect to show as READONLY on top of
    // ARCHIVE.
    chmod(dir.File("locked.txt").c_str(), 0444);
    dir.WriteFile(".dot/inner.txt", "x");
    dir.WriteFile("sub/inner.txt", "x");
    // A FIFO is expected to list as DEVICE, not ARCHIVE.
    mkfifo(dir.File("pipe").c_str(), 0644);
    // link.txt points at an existing file and is expected to carry the same attributes as that
    // file; "dangling" points nowhere and must not be listed at all.
    symlink(dir.File("plain.txt").c_str(), dir.File("link.txt").c_str());
    symlink(dir.File("gone").c_str(), dir.File("dangling").c_str());
    symlink(dir.Path().c_str(), dir.File("sub/loop").c_str());

    struct {
        const char* name;
        DWORD attributes;
    } cases[] = {
        {"plain.txt", FILE_ATTRIBUTE_ARCHIVE},
        {"locked.txt", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
        {".dot", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
        {"sub", FILE_ATTRIBUTE_DIRECTORY},
        {"pipe", FILE_ATTRIBUTE_DEVICE},
        {"link.txt", FILE_ATTRIBUTE_ARCHIVE},
    };
    std::vector<Item> items = List(dir.Path() + "/*");
    for (auto& c : cases) {
        auto it = std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.name == c.name; });
        // ASSERT stops here so a missing entry is never dereferenced below.
        ASSERT_NE(it, items.end()) << c.name;
        EXPECT_EQ(it->attributes, c.attributes) << c.name;
    }
    for (const Item& i : items)
        EXPECT_NE(i.name, "dangling");
    // A link back to an ancestor would make a recursive walk endless: it is not listed.
    EXPECT_EQ(Names(List(dir.File("sub/*"))), (std::vector<std::string>{".", "..", "inner.txt"}));
}
