// Image files read and decoded on a thread of its own, so that the next stage's textures are
// ready by the time it is built: the thread calls no device and logs nothing; whoever takes a
// decoded image makes the texture from it on the thread that draws. Queue, Take, TakeReady,
// DecodeNow and Clear are called from that one thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "System/Graphics/D3D9Texture.h"

class StreamIO;

class TextureLoader {
public:
    TextureLoader() = default;
    // Drops what was not taken and ends the thread.
    ~TextureLoader();
    TextureLoader(const TextureLoader&) = delete;
    TextureLoader& operator=(const TextureLoader&) = delete;

    // Takes the stream (opened on the calling thread) and decodes the file behind those queued
    // before it; a file already queued and not taken is not queued again.
    void Queue(NameId fileId, StreamIO* stream);
    bool IsQueued(NameId fileId) const;
    // The decoded image of a queued file: one the thread has not started is decoded here at once,
    // one it is decoding is waited for. False when the file is not queued.
    bool Take(NameId fileId, TextureFileImage& out);
    // An image the thread has finished, the first queued first; false (without waiting) when none is.
    bool TakeReady(TextureFileImage& out);
    // Decodes the stream here, with the staging buffer kept for this thread (the stream deleted).
    void DecodeNow(StreamIO* stream, TextureFileImage& out);
    // Drops every image queued or decoded, waiting for the one being decoded.
    void Clear();

private:
    enum eJobState { eJobState_Queued, eJobState_Decoding, eJobState_Done };
    struct Job {
        NameId fileId = 0;
        StreamIO* stream = nullptr; // until the decoding starts
        eJobState state = eJobState_Queued;
        TextureFileImage image;
    };
    void Run();
    std::deque<std::unique_ptr<Job>>::iterator FindJob(NameId fileId);

    mutable std::mutex m_Mutex;
    std::condition_variable m_Work;          // the thread: a file queued, or the end
    std::condition_variable m_Finished;      // takers: a decoding finished
    std::deque<std::unique_ptr<Job>> m_Jobs; // in queue order
    std::thread m_Thread;
    bool m_bStop = false;
    // One file buffer for each thread, kept between files: the largest file once, not every file
    // in fresh pages.
    std::vector<uint8_t, UnclearedAllocator<uint8_t>> m_ThreadStaging;
    std::vector<uint8_t, UnclearedAllocator<uint8_t>> m_CallerStaging;
};
