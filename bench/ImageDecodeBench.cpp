// Texture files: decoding each shipped .dds of the game folder into its surface bytes, against
// copying the file's pixel bytes into a fresh buffer (what decoding costs at least: every
// shipped sheet is already in the surface's layout).
#include "Platform/D3DX/ImageDecode.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t kDdsHeaderSize = 128;

std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void DecodeDdsFile(benchmark::State& state, const std::vector<uint8_t>& file)
{
    DecodedImage image;
    std::string error;
    for (auto _ : state) {
        if (!DecodeImageFile(file.data(), file.size(), image, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(image.bits.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size() - kDdsHeaderSize));
}

void CopyDdsPixels(benchmark::State& state, const std::vector<uint8_t>& file)
{
    for (auto _ : state) {
        std::vector<uint8_t> bits(file.begin() + kDdsHeaderSize, file.end());
        benchmark::DoNotOptimize(bits.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size() - kDdsHeaderSize));
}

// One case and its baseline per .dds file under the game folder, by file name.
const bool g_Registered = [] {
    const std::filesystem::path root = std::filesystem::path(QM_GAME_DIR) / "assets.v1";
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".dds")
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& path : files) {
        std::vector<uint8_t> file = ReadWholeFile(path);
        if (file.size() <= kDdsHeaderSize)
            continue;
        const std::string name = path.stem().string();
        benchmark::RegisterBenchmark(("BM_DdsDecode/" + name).c_str(), DecodeDdsFile, file)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_DdsDecode_Baseline/" + name).c_str(), CopyDdsPixels, file)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
