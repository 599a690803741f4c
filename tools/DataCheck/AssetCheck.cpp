// The data checker's look at the files the game decodes (AssetCheck).
#include "AssetCheck.h"

#include "Platform/D3D9/ShaderTranslator.h"
#include "Platform/D3DX/D3DX9.h"
#include "Platform/D3DX/ImageDecode.h"
#include "System/Archive/ArchiveSystem.h"
#include "System/Archive/FileSystemArchive.h"
#include "System/Archive/ZEVArchive.h"
#include "System/Common/Log.h"
#include "System/Common/NameHash.h"
#include "System/Common/StreamIO.h"
#include "System/Graphics/FontSet.h"
#include "System/Graphics/SpriteBatch.h"
#include "System/Movie/MovieStream.h"
#include "System/Sound/Decoder.h"

#include <algorithm>
#include <memory>

namespace {

// The game's ERRORs caught while a loader ran, as one reason; `fallback` when it logged none.
std::string Reason(LogCapture& capture, const std::string& fallback)
{
    std::string reason;
    for (std::string line : capture.Take()) {
        // Trailing newlines and spaces are cut before joining, so the logged lines "bad header\n"
        // and "stop " become "bad header; stop".
        while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
            line.pop_back();
        reason += (reason.empty() ? "" : "; ") + line;
    }
    // The fallback is used only when nothing was logged. Mount passes an empty fallback, so a
    // refusal that logs nothing gives an empty reason and no finding.
    return reason.empty() ? fallback : reason;
}

// Reads a whole archive entry by its hashed name. `found` tells a missing entry from an empty one,
// since both give an empty string.
std::string ReadEntry(const std::string& name, bool& found)
{
    // The unique_ptr owns the opened stream and deletes it when the function returns.
    std::unique_ptr<StreamIO> stream(g_pArchiveSystem->Open(HashName(name)));
    found = stream != nullptr;
    return stream ? ReadStreamToString(*stream) : std::string();
}

std::vector<std::string> SortedNames(const std::string& pattern)
{
    std::vector<std::string> names;
    g_pArchiveSystem->FindNames(names, pattern);
    // Sorting fixes the order in which the names are checked, and so the order of the findings,
    // whatever order FindNames returns.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

void AssetCheck::Mount(const std::string& game)
{
    ArchiveSystem* archives = ArchiveSystem::GetInstance();
    archives->SetRoot(game + "/");
    // As the game mounts them: loose folders first, so a loose file overrides a pak entry.
    for (const char* folder :
         {"assets.v1/2d", "assets.v1/scripts", "assets.v1/shaders", "assets.v1/sounds", "assets.v1/movies"})
        archives->Mount(new FileSystemArchive(folder));
    // Each pak gets its own capture, so a reason holds only the ERRORs logged while that pak was
    // mounted.
    for (const char* pak : {"bgm", "movie", "script", "se", "shader", "sprite"}) {
        LogCapture capture;
        if (!archives->Mount(new ZEVArchive(game + "/data/" + pak + ".pak"))) {
            const std::string reason = Reason(capture, "");
            if (!reason.empty())
                Add(std::string("data/") + pak + ".pak", "the game refuses it: " + reason);
        }
    }
}

bool AssetCheck::CheckImage(const std::string& image, const std::string& user)
{
    // Each image is decoded only once. A later user gets the stored result and adds no second
    // finding for it.
    if (auto it = m_DecodedImages.find(image); it != m_DecodedImages.end())
        return it->second;
    bool found = false;
    const std::string bytes = ReadEntry(image, found);
    DecodedImage decoded;
    std::string error;
    // A missing entry counts as not ok but adds no finding here; CheckFonts checks whether a page
    // exists before calling this.
    const bool ok = found && DecodeImageFile(bytes.data(), bytes.size(), decoded, error);
    if (found && !ok)
        Add(image, "cannot be decoded (" + user + "): " + error);
    // Failures are stored too, so an image that cannot be decoded is reported once, naming only
    // its first user.
    m_DecodedImages[image] = ok;
    return ok;
}

void AssetCheck::CheckFonts()
{
    for (const char* name : kFontNames) {
        bool found = false;
        // Only `found` is used here; the bytes are thrown away, and BitmapFont::Load reads the
        // entry itself.
        ReadEntry(name, found);
        if (!found) {
            Add(name, "the font is in no archive: its text is not drawn");
            continue;
        }
        // The capture starts before Load, so the ERRORs that Load logs become the reason in the
        // finding below.
        LogCapture capture;
        BitmapFont font;
        if (!font.Load(HashName(name), kFontFolder)) {
            Add(name, "the game loads no font from it: " + Reason(capture, "it cannot be read"));
            continue;
        }
        // A file that ends between its blocks loads without a word, with what it got so far.
        if (font.GetGlyphCount() == 0)
            Add(name, "has no glyphs: its text is not drawn");
        for (const std::string& page : font.GetPageNames()) {
            // `found` is set again for each page, so one missing page does not mark the pages
            // after it as missing.
            ReadEntry(page, found);
            if (!found)
                Add(name, "its page image " + page + " is in no archive: the glyphs on it are drawn without it");
            else
                CheckImage(page, "a page of the font " + std::string(name));
        }
    }
}

void AssetCheck::CheckShaders()
{
    const struct {
        const char* name;
        bool pixel;
    } shaders[] = {{kInstancingVertexShaderName, false}, {kInstancingPixelShaderName, true}};
    for (const auto& shader : shaders) {
        bool found = false;
        const std::string source = ReadEntry(shader.name, found);
        if (!found) {
            Add(shader.name, "the sprite shader is in no archive: sprites cannot be drawn");
            continue;
        }
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        // A failed assembly may still return an error buffer, and its text becomes the finding.
        // When there is no buffer, "(no message)" is used.
        if (FAILED(D3DXAssembleShader(source.data(), static_cast<UINT>(source.size()), nullptr, nullptr, 0, &code,
                                      &errors))) {
            std::string message = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "(no message)";
            while (!message.empty() && message.back() == '\n')
                message.pop_back();
            Add(shader.name, "does not assemble: sprites cannot be drawn: " + message);
        } else {
            TranslatedShader translated;
            std::string error;
            // The bytecode is read as 32-bit tokens, so its byte size is divided by 4: a 256-byte
            // buffer gives 64 tokens.
            if (!TranslateShader(static_cast<const uint32_t*>(code->GetBufferPointer()),
                                 code->GetBufferSize() / sizeof(uint32_t), translated, error))
                Add(shader.name, "is rejected by the device: sprites cannot be drawn: " + error);
            else if (translated.pixel != shader.pixel)
                Add(shader.name, std::string("is a ") + (translated.pixel ? "pixel" : "vertex") + " shader where a " +
                                     (shader.pixel ? "pixel" : "vertex") +
                                     " shader is needed: sprites cannot be drawn");
        }
        // Both buffers are released on every path, including a failed assembly that still returned
        // an error buffer.
        if (code)
            code->Release();
        if (errors)
            errors->Release();
    }
}

void AssetCheck::CheckSounds()
{
    const struct {
        const char* pattern;
        int kind;
    } groups[] = {{"assets.v1/sounds/se/*", eDecoderKind_Wave}, {"assets.v1/sounds/bgm/*", eDecoderKind_Vorbis}};
    // Sound effects are opened with the wave decoder and music with the Vorbis decoder. Each file
    // gets a new decoder and its own capture.
    for (const auto& group : groups)
        for (const std::string& name : SortedNames(group.pattern)) {
            LogCapture capture;
            std::unique_ptr<IDecoder> decoder(CreateDecoder(group.kind));
            const bool opened = decoder->Open(g_pArchiveSystem->Open(HashName(name)), false);
            // A file that opens but logs ERRORs still gets a finding. The fallback only covers a
            // decoder that refuses the file without logging anything.
            const std::string reason = Reason(capture, opened ? "" : "the decoder refuses it");
            if (!reason.empty())
                Add(name, "the game cannot play it: " + reason);
        }
}

void AssetCheck::CheckMovies()
{
    for (const std::string& name : SortedNames("assets.v1/movies/*")) {
        LogCapture capture;
        std::unique_ptr<StreamIO> stream(g_pArchiveSystem->Open(HashName(name)));
        // A name that is listed but does not open is skipped, with no finding.
        if (!stream)
            continue;
        MovieStream movie;
        const bool opened = movie.Open(stream.get(), StreamReadCallback, StreamCloseCallback, name.c_str());
        // The movie is closed right after opening: only whether the player accepts it, and what it
        // logs while doing so, is checked.
        movie.Close();
        const std::string reason = Reason(capture, opened ? "" : "the player refuses it");
        if (!reason.empty())
            Add(name, "the game cannot play it: " + reason);
    }
}
