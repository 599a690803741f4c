// The texture loader thread: its queue of files, the decoding it does, and what it hands back.
#include "System/Graphics/TextureLoader.h"

#include <utility>

#include "System/Common/StreamIO.h"

// Clear runs first, so queued streams are deleted and any decoding job finishes before the stop
// flag is set; the thread returns only once it finds no queued job and the flag is set.
TextureLoader::~TextureLoader()
{
    Clear();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bStop = true;
    }
    m_Work.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

// A linear search in queue order that gives end() when the id is absent; the caller must hold the
// mutex.
std::deque<std::unique_ptr<TextureLoader::Job>>::iterator TextureLoader::FindJob(NameId fileId)
{
    auto it = m_Jobs.begin();
    while (it != m_Jobs.end() && (*it)->fileId != fileId)
        ++it;
    return it;
}

void TextureLoader::Queue(NameId fileId, StreamIO* stream)
{
    if (!stream)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The loader owns every stream handed to it, so a duplicate's stream is deleted here.
        if (FindJob(fileId) != m_Jobs.end()) {
            delete stream;
            return;
        }
        auto job = std::make_unique<Job>();
        job->fileId = fileId;
        job->stream = stream;
        m_Jobs.push_back(std::move(job));
        // The thread is started by the first queued file.
        if (!m_Thread.joinable())
            m_Thread = std::thread([this] { Run(); });
    }
    m_Work.notify_one();
}

bool TextureLoader::IsQueued(NameId fileId) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // FindJob is non-const but changes nothing.
    return const_cast<TextureLoader*>(this)->FindJob(fileId) != m_Jobs.end();
}

bool TextureLoader::Take(NameId fileId, TextureFileImage& out)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    auto it = FindJob(fileId);
    if (it == m_Jobs.end())
        return false;
    // The job is removed and the lock released before decoding, so the thread can go on with other
    // files meanwhile.
    if ((*it)->state == eJobState_Queued) {
        // Not started: decoded here rather than behind the files queued before it.
        StreamIO* stream = (*it)->stream;
        m_Jobs.erase(it);
        lock.unlock();
        DecodeNow(stream, out);
        out.fileId = fileId;
        return true;
    }
    Job* job = it->get();
    // The job pointer stays valid while waiting, because only a taker removes a decoding job.
    m_Finished.wait(lock, [job] { return job->state == eJobState_Done; });
    out = std::move(job->image);
    // The lock was released during the wait, so the job is looked up again rather than through the
    // old iterator.
    m_Jobs.erase(FindJob(fileId));
    return true;
}

bool TextureLoader::TakeReady(TextureFileImage& out)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto it = m_Jobs.begin(); it != m_Jobs.end(); ++it) {
        // The first finished job in queue order is returned.
        if ((*it)->state == eJobState_Done) {
            out = std::move((*it)->image);
            m_Jobs.erase(it);
            return true;
        }
    }
    return false;
}

void TextureLoader::DecodeNow(StreamIO* stream, TextureFileImage& out)
{
    DecodeTextureFile(stream, m_CallerStaging, out);
}

void TextureLoader::Clear()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (auto it = m_Jobs.begin(); it != m_Jobs.end();) {
        // A decoding job cannot be removed here, because the thread writes its image after
        // relocking.
        if ((*it)->state == eJobState_Queued) {
            delete (*it)->stream;
            it = m_Jobs.erase(it);
        } else {
            ++it;
        }
    }
    m_Finished.wait(lock, [this] {
        for (const auto& job : m_Jobs)
            if (job->state == eJobState_Decoding)
                return false;
        return true;
    });
    m_Jobs.clear();
}

void TextureLoader::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // Each pass picks the first queued job; when there is none, the thread sleeps on m_Work.
    for (;;) {
        Job* job = nullptr;
        for (const auto& queued : m_Jobs)
            if (queued->state == eJobState_Queued) {
                job = queued.get();
                break;
            }
        if (!job) {
            if (m_bStop)
                return;
            m_Work.wait(lock);
            continue;
        }
        // The job stays in the list while it is decoded: only a taker removes a decoding job,
        // and only once it is done.
        job->state = eJobState_Decoding;
        StreamIO* stream = job->stream;
        // The decode now owns the stream.
        job->stream = nullptr;
        lock.unlock();
        TextureFileImage image;
        DecodeTextureFile(stream, m_ThreadStaging, image);
        image.fileId = job->fileId;
        lock.lock();
        job->image = std::move(image);
        job->state = eJobState_Done;
        // Both Take and Clear wait on m_Finished, so every waiter is woken.
        m_Finished.notify_all();
    }
}
