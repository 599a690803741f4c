// Writers for the image files of the demo data (Canvas).
#include "ImageWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <stb_image_write.h>

namespace {

// Appends the low 16 bits of v, low byte first: 0x1234 becomes bytes 0x34, 0x12, and any higher
// bits are dropped by the uint8_t casts.
void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Writes a little-endian 32-bit value with the low half first: 0x00010002 gives the bytes 02 00 01
// 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// Truncates any old file. If opening fails, the stream is already in a failed state, so the write
// does nothing and false comes back.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

void AppendBgra(std::vector<uint8_t>& out, const Canvas& canvas)
{
    // Each pixel is packed as 0xAARRGGBB, so taking its low byte first yields the B, G, R, A byte
    // order that both the TGA and DDS writers rely on.
    for (uint32_t p : canvas.pixels) {
        out.push_back(uint8_t(p));       // B
        out.push_back(uint8_t(p >> 8));  // G
        out.push_back(uint8_t(p >> 16)); // R
        out.push_back(uint8_t(p >> 24)); // A
    }
}

} // namespace

void Canvas::FillRect(int x, int y, int w, int h, uint32_t argb)
{
    // Clips the rectangle to the canvas: x = -3 and w = 10 on a width of 5 give columns 0..4. A
    // zero or negative size leaves x1 <= x0 and draws nothing.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min<int>(x + w, int(width)), y1 = std::min<int>(y + h, int(height));
    for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i)
            At(uint32_t(i), uint32_t(j)) = argb;
}

void Canvas::FrameRect(int x, int y, int w, int h, int border, uint32_t fill, uint32_t edge)
{
    // Draws the edge first, then paints the inset fill over it, leaving an edge that is border
    // pixels wide. A border of half the size or more makes the inner size non-positive, so only
    // the edge shows.
    FillRect(x, y, w, h, edge);
    FillRect(x + border, y + border, w - 2 * border, h - 2 * border, fill);
}

void Canvas::FillCircle(float cx, float cy, float r, uint32_t argb)
{
    // Tests every canvas pixel by its centre (+0.5), so the cost grows with the canvas size, not
    // with the circle's size.
    for (uint32_t j = 0; j < height; ++j)
        for (uint32_t i = 0; i < width; ++i) {
            const float dx = float(i) + 0.5f - cx, dy = float(j) + 0.5f - cy;
            if (dx * dx + dy * dy <= r * r)
                At(i, j) = argb;
        }
}

void Canvas::FrameCircle(float cx, float cy, float r, float border, uint32_t fill, uint32_t edge)
{
    // The inner disc of radius r - border paints over the edge colour and leaves a ring that is
    // border wide.
    FillCircle(cx, cy, r, edge);
    FillCircle(cx, cy, r - border, fill);
}

void Canvas::FillPolygon(const std::vector<float>& xy, uint32_t argb)
{
    // Coordinates come in x, y pairs. A trailing odd value is ignored, and fewer than three points
    // draw nothing.
    const size_t n = xy.size() / 2;
    if (n < 3)
        return;
    for (uint32_t j = 0; j < height; ++j)
        for (uint32_t i = 0; i < width; ++i) {
            const float px = float(i) + 0.5f, py = float(j) + 0.5f;
            // A pixel centre counts as inside when no two edges put it on opposite sides. This
            // holds for a convex outline in either winding, and centres exactly on an edge (cross
            // product zero) count as inside.
            bool positive = false, negative = false;
            for (size_t k = 0; k < n; ++k) {
                const float ax = xy[2 * k], ay = xy[2 * k + 1];
                const float bx = xy[2 * ((k + 1) % n)], by = xy[2 * ((k + 1) % n) + 1];
                const float cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
                positive |= cross > 0;
                negative |= cross < 0;
            }
            if (!(positive && negative))
                At(i, j) = argb;
        }
}

bool WriteTga(const std::string& path, const Canvas& canvas)
{
    // The header is 18 bytes, followed directly by the pixels with no footer.
    std::vector<uint8_t> out;
    out.push_back(0);            // no image id
    out.push_back(0);            // no colour map
    out.push_back(2);            // uncompressed true colour
    out.insert(out.end(), 5, 0); // colour map specification
    PutU16(out, 0);              // x origin
    PutU16(out, 0);              // y origin
    // Width and height are 16-bit fields, so only sizes up to 65535 fit.
    PutU16(out, canvas.width);
    PutU16(out, canvas.height);
    out.push_back(32);   // bits per pixel
    out.push_back(0x28); // 8 alpha bits, rows top first
    AppendBgra(out, canvas);
    return WriteBytes(path, out);
}

bool WriteDds(const std::string& path, const Canvas& canvas)
{
    // The four-byte magic plus the 124-byte header put the pixels at byte 128.
    std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
    PutU32(out, 124);                            // header size
    PutU32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000); // caps, height, width, pitch, pixel format
    PutU32(out, canvas.height);
    PutU32(out, canvas.width);
    PutU32(out, canvas.width * 4); // pitch
    PutU32(out, 0);                // depth
    PutU32(out, 0);                // mip levels
    // Eleven reserved dwords, as the header layout requires.
    for (int i = 0; i < 11; ++i)
        PutU32(out, 0);
    PutU32(out, 32);   // pixel format size
    PutU32(out, 0x41); // RGB with alpha
    PutU32(out, 0);    // no four-cc
    PutU32(out, 32);
    // Masks for red, green, blue and alpha within a little-endian dword, matching the B, G, R, A
    // bytes that AppendBgra writes.
    PutU32(out, 0x00FF0000);
    PutU32(out, 0x0000FF00);
    PutU32(out, 0x000000FF);
    PutU32(out, 0xFF000000);
    PutU32(out, 0x1000); // texture
    for (int i = 0; i < 4; ++i)
        PutU32(out, 0);
    AppendBgra(out, canvas);
    return WriteBytes(path, out);
}

bool WritePng(const std::string& path, const Canvas& canvas)
{
    std::vector<uint8_t> rgba;
    rgba.reserve(canvas.pixels.size() * 4);
    // stb expects bytes in R, G, B, A order, so each 0xAARRGGBB pixel is unpacked in a different
    // order than in AppendBgra.
    for (uint32_t p : canvas.pixels) {
        rgba.push_back(uint8_t(p >> 16));
        rgba.push_back(uint8_t(p >> 8));
        rgba.push_back(uint8_t(p));
        rgba.push_back(uint8_t(p >> 24));
    }
    // stb returns zero on failure. The row stride is width * 4 bytes, since rows are tightly
    // packed.
    return stbi_write_png(path.c_str(), int(canvas.width), int(canvas.height), 4, rgba.data(), int(canvas.width * 4)) !=
           0;
}

bool MakeFolders(const std::string& path)
{
    std::error_code ec;
    // Errors from creation are ignored. Success is judged only by whether the folder exists
    // afterwards, so a folder that already existed also returns true.
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

bool WriteTextFile(const std::string& path, const std::string& text)
{
    // Binary mode writes the text byte for byte, without newline translation.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return bool(file);
}
