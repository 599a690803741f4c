// Path splitting and normalisation, wildcard matching, string splitting and wide-to-narrow conversion.
#include "System/Common/StringUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "Platform/Win32/Windows.h"
#include "System/Common/Log.h"

namespace {

// Calls get(size, buffer) (a Win32 string getter: the length on success, the size needed when
// the buffer is too small, 0 on failure) with a buffer as large as the answer needs.
template <typename Get>
bool GetSystemString(Get get, std::string& out, std::string& reason)
{
    // The first attempt uses MAX_PATH, and each later one uses exactly the size the getter last
    // asked for, for up to four attempts.
    std::vector<char> buffer(MAX_PATH);
    for (int attempt = 0; attempt < 4; ++attempt) {
        // errno is cleared so a getter that fails without setting it gets the fixed text, not an
        // older error.
        errno = 0;
        const DWORD n = get(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0) {
            reason = errno ? std::strerror(errno) : "the system gives no reason";
            return false;
        }
        // On success the count leaves out the terminator, so a count that equals the buffer size
        // is treated as too small.
        if (n < buffer.size()) {
            out.assign(buffer.data(), n);
            return true;
        }
        buffer.resize(n); // the size needed, the terminator included
    }
    reason = "the path keeps changing length";
    return false;
}

} // namespace

std::string GetCurrentDirectoryPath()
{
    std::string path, reason;
    if (!GetSystemString([](DWORD size, char* buffer) { return GetCurrentDirectoryA(size, buffer); }, path, reason)) {
        LOG_ERROR << "Cannot read the current directory: " << reason << ".";
        return std::string();
    }
    // On success the path uses '/' and ends in one; on failure it is empty after the error is
    // logged.
    return NormalizePath(path, true);
}

std::string NormalizePath(const std::string& path, bool trailingSlash)
{
    std::string result = path;
    std::replace(result.begin(), result.end(), '\\', '/');
    // A missing trailing slash is added once; an empty path with trailingSlash becomes "/". For
    // example "C:\a\b" gives "C:/a/b/".
    if (trailingSlash && (result.empty() || result.back() != '/'))
        result += '/';
    return result;
}

std::string GetFullPath(const std::string& path, std::string& filePart)
{
    std::string full, reason;
    if (!GetSystemString(
            [&](DWORD size, char* buffer) { return GetFullPathNameA(path.c_str(), size, buffer, nullptr); }, full,
            reason)) {
        LOG_ERROR << "Cannot make a full path of \"" << path << "\": " << reason << ".";
        return std::string();
    }
    // The file part is the last component, unless the path ends with a separator.
    const size_t slash = full.find_last_of("/\\");
    // When the full path ends in a separator, filePart is left as the caller passed it.
    if (slash != std::string::npos && slash + 1 < full.size())
        filePart = full.substr(slash + 1);
    return NormalizePath(full, false);
}

void SplitPath(const std::string& path, std::string& directory, std::string& name)
{
    std::string p = NormalizePath(path, false);
    int slash = FindLastOf(p, '/');
    if (slash < 0) {
        directory.clear();
        name = p;
        return;
    }
    // The directory keeps its slash: "a\b\c.txt" splits into "a/b/" and "c.txt".
    directory = p.substr(0, slash + 1);
    name = p.substr(slash + 1);
}

void SplitExtension(const std::string& fileName, std::string& extension, std::string& base)
{
    // The last dot anywhere counts: "archive.tar.gz" gives extension "gz" and base "archive.tar".
    int dot = FindLastOf(fileName, '.');
    if (dot < 0) {
        extension.clear();
        base = fileName;
        return;
    }
    extension = fileName.substr(dot + 1);
    base = fileName.substr(0, dot);
}

int FindLastOf(const std::string& s, char c)
{
    size_t pos = s.rfind(c);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

// A slash is appended even when the string already ends with one.
std::string AppendSlash(const std::string& s) { return s + '/'; }

bool WildcardMatch(const std::string& pattern, const std::string& name)
{
    const size_t m = pattern.size();
    const size_t n = name.size();
    size_t p = 0;
    size_t s = 0;
    size_t star = std::string::npos;
    // Only '*' is special, and characters compare exactly, so case matters. At a star, the name
    // moves ahead to the next copy of the pattern's following character: "*.txt" against "a.txt"
    // moves to the '.' and then matches ".txt".
    while (s < n && p < m) {
        if (pattern[p] == '*') {
            if (p + 1 == m) {
                // A star that ends the pattern takes the whole rest of the name.
                s = n;
            } else {
                while (s < n && name[s] != pattern[p + 1])
                    ++s;
            }
            star = p;
            ++p;
        } else if (pattern[p] == name[s]) {
            ++p;
            ++s;
        } else {
            if (star == std::string::npos)
                return false;
            // After a mismatch the pattern steps back to the last star, which scans forward again
            // from the current name position.
            p = star;
            star = std::string::npos;
        }
    }
    // Trailing stars match the empty rest, so "dir/*" also matches "dir/" itself.
    while (p < m && pattern[p] == '*')
        ++p;
    // A match needs both pattern and name used up.
    return p == m && s == n;
}

void SplitString(const std::string& text, const std::string& delimiters, std::vector<std::string>& out)
{
    size_t i = 0;
    while (i < text.size()) {
        // Runs of delimiters count as one and no empty pieces are made: "a,,b," split on "," gives
        // "a" and "b". out is appended to, not cleared.
        size_t start = text.find_first_not_of(delimiters, i);
        if (start == std::string::npos)
            break;
        size_t end = text.find_first_of(delimiters, start);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(start, end - start));
        i = end;
    }
}

void WideToNarrow(const std::wstring& wide, std::string& narrow)
{
    // A length of -1 makes the call read up to the terminator and count it; 0 means failure and
    // leaves narrow empty.
    int needed = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        narrow.clear();
        return;
    }
    narrow.resize(static_cast<size_t>(needed));
    int written = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, narrow.data(), needed, nullptr, nullptr);
    // A failed second call gives 0, and narrow is emptied.
    narrow.resize(static_cast<size_t>(std::max(written, 0)));
}
