/*
 * Exercises the process-wide archive system end to end on real folders and paks under the
 * fixture's temporary directory. Each test writes files, mounts FileSystemArchive or ZEVArchive
 * instances in a chosen order, then checks which bytes Read returns for an extensionless name and
 * which names FindNames or FindHashes list. Mount order decides which archive supplies a name, so
 * every test mounts in a fixed sequence before reading.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "ArchiveFixture.h"
#include "System/Archive/FileSystemArchive.h"
#include "System/Archive/ZEVArchive.h"
#include "System/Common/StringUtil.h"

namespace {

// Collects the matching names into a set, so comparisons ignore listing order and duplicates.
std::set<std::string> Names(ArchiveSystem& system, const std::string& pattern)
{
    std::vector<std::string> names;
    system.FindNames(names, pattern);
    return std::set<std::string>(names.begin(), names.end());
}

} // namespace

using ArchiveSystemTest = ArchiveTest;

TEST_F(ArchiveSystemTest, RootIsTheFullPathWithOneTrailingSlash)
{
    struct {
        std::string given, expected;
    } cases[] = {
        {dir.Path(), dir.Path() + "/"},
        {dir.Path() + "/", dir.Path() + "/"},
        {dir.Path() + "/bin/../", dir.Path() + "/"},
        {dir.Path() + "\\bin\\..", dir.Path() + "/"},
    };
    // The same system is re-rooted for every case; backslashes count as separators and a trailing
    // ".." is resolved, so all four forms give the bare path plus one slash.
    for (auto& c : cases) {
        EXPECT_TRUE(System().SetRoot(c.given));
        EXPECT_EQ(System().GetRoot(), c.expected) << c.given;
    }
    // Start-up passes the working directory <game>/bin followed by "../".
    std::filesystem::create_directories(dir.File("bin"));
    ScopedCwd cwd(dir.File("bin"));
    // The working directory ends in bin, so appending "../" must resolve back up to the game
    // folder.
    System().SetRoot(GetCurrentDirectoryPath() + "../");
    EXPECT_EQ(System().GetRoot(), dir.Path() + "/");
}

// A game folder whose full path is past the system's path limit: nothing below it opens by its
// full path, so the archives reach it from the working directory, and the log says why.
TEST_F(ArchiveSystemTest, AGameFolderPastThePathLimitStillFindsItsAssets)
{
    ScopedCwd back(dir.Path());
    const std::string level(200, 'd');
    int depth = 0;
    // Each level adds 201 characters, a slash and 200 letters; from a 40-character start, 22
    // levels give 4462 and the loop stops, while 21 would give only 4261.
    while (GetCurrentDirectoryPath().size() < 4300) {
        ASSERT_EQ(mkdir(level.c_str(), 0755), 0);
        ASSERT_EQ(chdir(level.c_str()), 0);
        ++depth;
    }
    ASSERT_EQ(mkdir("assets.v1", 0755), 0);
    ASSERT_EQ(mkdir("assets.v1/2d", 0755), 0);
    {
        std::ofstream out("assets.v1/2d/far.txt", std::ios::binary);
        out << "far down";
    }
    ASSERT_EQ(mkdir("bin", 0755), 0);
    ASSERT_EQ(chdir("bin"), 0);

    // The archive system is deleted and built again so that its root is set while the working
    // directory is the deep bin folder, with its output captured from there on.
    delete g_pArchiveSystem;
    testing::internal::CaptureStdout();
    System().SetRoot(GetCurrentDirectoryPath() + "../");
    System().Mount(new FileSystemArchive("assets.v1/2d"));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Read("assets.v1/2d/far"), "far down");
    // The captured log must contain the number 4096 as part of its explanation.
    EXPECT_NE(log.find("4096"), std::string::npos) << log;

    // Taken down level by level: the full paths are too long for the file system calls.
    delete g_pArchiveSystem;
    ASSERT_EQ(chdir(".."), 0);
    EXPECT_EQ(unlink("assets.v1/2d/far.txt"), 0);
    EXPECT_EQ(rmdir("assets.v1/2d"), 0);
    EXPECT_EQ(rmdir("assets.v1"), 0);
    EXPECT_EQ(rmdir("bin"), 0);
    // Each pass climbs one level and removes the directory it just left by its short name, so no
    // call ever sees the whole long path.
    for (; depth > 0; --depth) {
        ASSERT_EQ(chdir(".."), 0);
        EXPECT_EQ(rmdir(level.c_str()), 0);
    }
}

TEST_F(ArchiveSystemTest, FirstArchiveToSupplyANameKeepsIt)
{
    dir.WriteFile("assets.v1/sounds/se/screenshot.wav", "loose");
    dir.WriteFile("assets.v1/2d/only_loose.png", "loose only");
    WritePak("data/se.pak",
             {{"assets.v1/sounds/se/screenshot", "from se.pak"}, {"assets.v1/sounds/se/hit", "hit from se.pak"}},
             PakLayout::EntryCompressed);
    WritePak("data/more.pak",
             {{"assets.v1/sounds/se/hit", "hit from more.pak"}, {"assets.v1/2d/only_loose", "shadowed"}},
             PakLayout::Plain);

    // Mount order is the priority order: the two loose folders come before se.pak, which comes
    // before more.pak, so the earlier archive wins each shared name.
    ASSERT_NE(System().Mount(new FileSystemArchive("assets.v1/sounds")), nullptr);
    ASSERT_NE(System().Mount(new FileSystemArchive("assets.v1/2d")), nullptr);
    ASSERT_NE(System().Mount(new ZEVArchive(dir.File("data/se.pak"))), nullptr);
    ASSERT_NE(System().Mount(new ZEVArchive(dir.File("data/more.pak"))), nullptr);

    // screenshot is in the loose folder and se.pak, only_loose in the loose folder and more.pak,
    // hit in both paks; each resolves to its earliest mounted source.
    struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"assets.v1/sounds/se/screenshot", "loose"},      {"assets.v1/2d/only_loose", "loose only"},
        {"assets.v1/sounds/se/hit", "hit from se.pak"},   {"assets.v1/sounds/se/missing", "<none>"},
        {"assets.v1/sounds/se/screenshot.wav", "<none>"}, // names carry no extension
    };
    for (auto& c : cases)
        EXPECT_EQ(Read(c.name), c.expected) << c.name;
}

TEST_F(ArchiveSystemTest, FilesDifferingOnlyInExtensionGiveOneEntryTheFirstListed)
{
    // Each directory is listed in case-insensitive name order; the first file of a name stays.
    struct {
        std::vector<std::string> files;
        std::string entry, expected;
        size_t entries;
    } cases[] = {
        {{"b.png", "b.lua"}, "b", "b.lua", 1},           {{"b.txt", "b.dat", "b"}, "b", "b", 1},
        {{"b.png", "B.dat"}, "b", "b.png", 2}, // "B" is another name on a case-sensitive file system
        {{"b.png", "B.dat"}, "B", "B.dat", 2},           {{"b.tar.gz", "b.tar"}, "b", "b.tar", 2},
        {{"b.tar.gz", "b.tar"}, "b.tar", "b.tar.gz", 2}, // only the last extension goes
    };
    // Each case uses a fresh game folder, unmounts everything and re-roots, so earlier cases leave
    // no entries behind.
    for (auto& c : cases) {
        TempDir game;
        for (const std::string& f : c.files)
            game.WriteFile("assets.v1/a/" + f, f);
        System().UnmountAll();
        System().SetRoot(game.Path());
        ASSERT_NE(System().Mount(new FileSystemArchive("assets.v1")), nullptr);
        EXPECT_EQ(Read("assets.v1/a/" + c.entry), c.expected) << c.files[0] << " " << c.entry;
        // The entry count shows the folding: {b.txt, b.dat, b} gives one name, while {b.tar.gz,
        // b.tar} gives both b and b.tar.
        EXPECT_EQ(Names(System(), "*").size(), c.entries) << c.files[0];
    }
}

TEST_F(ArchiveSystemTest, MissingFolderMountsEmptyAndFailedArchiveLeavesNoTrace)
{
    dir.WriteFile("assets.v1/2d/x.png", "x");
    ASSERT_NE(System().Mount(new FileSystemArchive("assets.v1/2d")), nullptr);

    // A folder that does not exist still mounts and returns a live archive, but one that lists
    // nothing.
    IArchive* missing = System().Mount(new FileSystemArchive("assets.v1/movies"));
    ASSERT_NE(missing, nullptr);
    std::vector<ArchiveEntry> entries;
    missing->ListEntries(entries);
    EXPECT_TRUE(entries.empty());

    // A missing pak and a file without a pak's layout both make Mount return null, and the listing
    // afterwards holds only the loose x.
    EXPECT_EQ(System().Mount(new ZEVArchive(dir.File("data/none.pak"))), nullptr);
    dir.WriteFile("data/bad.pak", "this is not a pak at all, only words");
    EXPECT_EQ(System().Mount(new ZEVArchive(dir.File("data/bad.pak"))), nullptr);
    EXPECT_EQ(Names(System(), "*"), std::set<std::string>{"assets.v1/2d/x"});
    // The same folder twice adds nothing.
    EXPECT_EQ(System().Mount(new FileSystemArchive("assets.v1/2d/")), nullptr);
    // The refused duplicate mount leaves the first one working.
    EXPECT_EQ(Read("assets.v1/2d/x"), "x");
}

TEST_F(ArchiveSystemTest, PrefixListingsHoldExactlyTheFolderAndItsSubfolders)
{
    for (const char* f : {"scripts/prerequisites/a.lua", "scripts/prerequisites/sub/b.lua",
                          "scripts/prerequisites_old/c.lua", "scripts/stage/d.lua", "scripts/e.lua"})
        dir.WriteFile(std::string("assets.v1/") + f, f);
    WritePak("data/script.pak", {{"assets.v1/scripts/prerequisites/p", "p"}, {"assets.v1/scripts/stage/q", "q"}},
             PakLayout::AreaCompressed);
    // Both mounts feed one namespace: folder entries a, sub/b, c, d and e, and pak entries p and
    // q.
    System().Mount(new FileSystemArchive("assets.v1/scripts"));
    System().Mount(new ZEVArchive(dir.File("data/script.pak")));

    struct {
        const char* pattern;
        std::set<std::string> expected;
    } cases[] = {
        {"assets.v1/scripts/prerequisites/*",
         {"assets.v1/scripts/prerequisites/a", "assets.v1/scripts/prerequisites/sub/b",
          "assets.v1/scripts/prerequisites/p"}},
        {"assets.v1/scripts/stage/*", {"assets.v1/scripts/stage/d", "assets.v1/scripts/stage/q"}},
        {"assets.v1/scripts/nothing/*", {}},
        {"assets.v1/scripts/e", {"assets.v1/scripts/e"}},
    };
    for (auto& c : cases) {
        std::vector<std::string> names;
        EXPECT_EQ(System().FindNames(names, c.pattern), !c.expected.empty()) << c.pattern;
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), c.expected) << c.pattern;
        std::vector<NameId> ids;
        // FindHashes must list the same entries as FindNames, as the hashed ids of those names.
        System().FindHashes(ids, c.pattern);
        std::set<NameId> expectedIds;
        for (const std::string& n : c.expected)
            expectedIds.insert(HashName(n));
        EXPECT_EQ(std::set<NameId>(ids.begin(), ids.end()), expectedIds) << c.pattern;
    }
}

TEST_F(ArchiveSystemTest, ScanSkipsHiddenItemsAndKeepsReadOnlyFilesAndLinks)
{
    dir.WriteFile("assets.v1/2d/visible.png", "v");
    dir.WriteFile("assets.v1/2d/.hidden.png", "h");
    dir.WriteFile("assets.v1/2d/.git/config", "c");
    dir.WriteFile("assets.v1/2d/locked.png", "ro");
    // The read-only file must still be listed and readable.
    chmod(dir.File("assets.v1/2d/locked.png").c_str(), 0444);
    dir.WriteFile("elsewhere/shared/tile.png", "via link");
    // Symlinks are followed: a link to a folder adds its files under the link's name, a link to a
    // file lists as that file, and a dangling link lists nothing.
    ASSERT_EQ(symlink(dir.File("elsewhere/shared").c_str(), dir.File("assets.v1/2d/shared").c_str()), 0);
    ASSERT_EQ(symlink(dir.File("assets.v1/2d/visible.png").c_str(), dir.File("assets.v1/2d/alias.png").c_str()), 0);
    ASSERT_EQ(symlink(dir.File("nowhere").c_str(), dir.File("assets.v1/2d/dangling.png").c_str()), 0);
    // Links back up the tree: the scan must end and list each file once.
    ASSERT_EQ(symlink(dir.File("assets.v1").c_str(), dir.File("assets.v1/2d/up").c_str()), 0);
    // This link points back at elsewhere, so the expected set holds shared/parent/shared/tile once
    // and nothing deeper, and nothing at all under up.
    ASSERT_EQ(symlink("..", dir.File("elsewhere/shared/parent").c_str()), 0);

    System().Mount(new FileSystemArchive("assets.v1/2d"));
    EXPECT_EQ(Names(System(), "*"),
              (std::set<std::string>{"assets.v1/2d/visible", "assets.v1/2d/locked", "assets.v1/2d/shared/tile",
                                     "assets.v1/2d/alias", "assets.v1/2d/shared/parent/shared/tile"}));
    EXPECT_EQ(Read("assets.v1/2d/locked"), "ro");
    EXPECT_EQ(Read("assets.v1/2d/shared/tile"), "via link");
}

TEST_F(ArchiveSystemTest, LooseEntriesOpenAsFileStreamsEvenAfterTheFileIsGone)
{
    dir.WriteFile("assets.v1/2d/x.png", "12345");
    IArchive* archive = System().Mount(new FileSystemArchive("assets.v1/2d"));
    ASSERT_NE(archive, nullptr);
    EXPECT_TRUE(archive->Exists(HashName("assets.v1/2d/x")));
    // An unknown id gives null rather than an empty stream.
    EXPECT_EQ(archive->OpenEntry(HashName("nope"), true), nullptr);

    // Opening with the flag false gives a read-update stream; the system's Open gives a read-only
    // one.
    std::unique_ptr<StreamIO> rw(archive->OpenEntry(HashName("assets.v1/2d/x"), false));
    EXPECT_EQ(rw->GetMode(), kStreamMode_ReadUpdateBinary);
    std::unique_ptr<StreamIO> ro(System().Open(HashName("assets.v1/2d/x")));
    EXPECT_EQ(ro->GetMode(), kStreamMode_ReadBinary);
    EXPECT_EQ(ro->GetSize(), 5u);

    // Removing the file after the scan leaves the entry listed: Open still returns a stream, which
    // reads nothing and reports size 0.
    std::filesystem::remove(dir.File("assets.v1/2d/x.png"));
    std::unique_ptr<StreamIO> gone(System().Open(HashName("assets.v1/2d/x")));
    ASSERT_NE(gone, nullptr);
    char c;
    EXPECT_EQ(gone->Read(&c, 1), 0u);
    EXPECT_EQ(gone->GetSize(), 0u);
}
