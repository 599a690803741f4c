// The XAudio2 stand-in: the engine object, its voices and the float mixer behind them.
//
// Every voice of an engine lives under the engine's one (recursive) lock. A processing pass
// takes the lock, so a voice call from another thread waits for the pass to end, and
// DestroyVoice returning means the mixer no longer touches the voice. Callbacks run inside
// the pass, on the mixing thread; they may call back into their own voice.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Backend/Audio.h"
#include "Platform/COM/CoCreateInstance.h"
#include "Platform/Win32/DebugOutput.h"
#include "Platform/XAudio2/XAudio2.h"
#include "Platform/XAudio2/XAudio2Output.h"

// The class id that CoCreateInstance looks up; the registration at the end of the namespace maps
// it to CreateEngineObject.
const CLSID CLSID_XAudio2 = {0x5a508685, 0xa254, 0x4fba, {0x9b, 0x82, 0x9a, 0x24, 0xb0, 0x03, 0x06, 0xaf}};
const IID IID_IXAudio2 = {0x8bcf1f58, 0x9fe7, 0x4583, {0x8a, 0xc6, 0xe2, 0xad, 0xc4, 0x65, 0xc8, 0xbb}};

namespace {

// Read once by each CreateMasteringVoice, so changing the mode later does not affect a mastering
// voice that already exists.
std::atomic<int> g_OutputMode{eXAudio2Output_Device};

class Engine;

// ResolveSends uses the kind to reject sends to source voices, and Destroy uses it to pick the
// list to erase from.
enum VoiceKind { eVoice_Source, eVoice_Submix, eVoice_Master };

// What the mixer knows of every voice, whatever its interface.
class VoiceNode {
public:
    VoiceNode(Engine* engine, VoiceKind kind) : m_pEngine(engine), m_eKind(kind) {}
    virtual ~VoiceNode() = default;

    // Every voice call locks this engine's m_Lock through this pointer, and ResolveSends compares
    // it to reject sends to another engine's voices.
    Engine* m_pEngine;
    VoiceKind m_eKind;
    // Applied when this voice sends its mix onward; the mastering voice's volume is applied in
    // Render instead.
    float m_fVolume = 1.0f;
    // Set only for submix voices; sources and the master keep 0.
    uint32_t m_nStage = 0;
    std::vector<VoiceNode*> m_Outputs; // empty for the mastering voice
    // Sized and zeroed by ClearMix at the start of each pass; unused by source voices, which mix
    // into m_Scratch.
    std::vector<float> m_Mix;          // input mix of a submix or mastering voice, stereo

    void ClearMix(uint32_t frames) { m_Mix.assign(size_t(frames) * 2, 0.0f); }
    // Adds `frames` stereo frames times this voice's volume into each output.
    void SendMix(const float* mix, uint32_t frames)
    {
        // Each output's m_Mix must already hold at least `frames` stereo frames, which RunPass
        // ensures by clearing every submix and the master before any voice sends.
        for (VoiceNode* out : m_Outputs)
            for (size_t i = 0; i < size_t(frames) * 2; ++i)
                out->m_Mix[i] += mix[i] * m_fVolume;
    }
};

// Accepts negative volumes, which invert the signal, up to a magnitude of 2^24; NaN and infinities
// are rejected.
bool ValidVolume(float v) { return std::isfinite(v) && std::fabs(v) <= XAUDIO2_MAX_VOLUME_LEVEL; }

// An output sample in [-1, 1]. A NaN (from sums that overflowed both ways) is silence for that
// sample only; std::clamp would pass it on, and the device turns it into a run of zeros.
float ClampOutputSample(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f); }

// The IXAudio2 object. Its lists of voices and its master are shared with the device thread, which
// enters through Render, so every access goes through m_Lock.
class Engine final : public IXAudio2 {
public:
    Engine() = default;
    ~Engine();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override;

    HRESULT Initialize(UINT32 Flags, UINT32 XAudio2Processor) override;
    HRESULT CreateSourceVoice(IXAudio2SourceVoice** ppSourceVoice, const WAVEFORMATEX* pSourceFormat, UINT32 Flags,
                              float MaxFrequencyRatio, IXAudio2VoiceCallback* pCallback,
                              const XAUDIO2_VOICE_SENDS* pSendList, const XAUDIO2_EFFECT_CHAIN* pEffectChain) override;
    HRESULT CreateSubmixVoice(IXAudio2SubmixVoice** ppSubmixVoice, UINT32 InputChannels, UINT32 InputSampleRate,
                              UINT32 Flags, UINT32 ProcessingStage, const XAUDIO2_VOICE_SENDS* pSendList,
                              const XAUDIO2_EFFECT_CHAIN* pEffectChain) override;
    HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** ppMasteringVoice, UINT32 InputChannels,
                                 UINT32 InputSampleRate, UINT32 Flags, UINT32 DeviceIndex,
                                 const XAUDIO2_EFFECT_CHAIN* pEffectChain) override;

    void Render(float* out, uint32_t frames);
    void Destroy(VoiceNode* voice);

    // Public so that voices can lock it. It is recursive because callbacks run while Render holds
    // it and may call back into voice methods that lock it again.
    std::recursive_mutex m_Lock;

private:
    // The outputs named by a send list (the mastering voice when there is none); false when a
    // send names a voice that is not a submix or mastering voice of this engine.
    bool ResolveSends(const XAUDIO2_VOICE_SENDS* sends, uint32_t stage, std::vector<VoiceNode*>& outputs);
    void RunPass(uint32_t frames);
    bool IsOutputOfAnother(VoiceNode* voice);

    // Starts at 1 for the creator's reference; see CreateEngineObject.
    std::atomic<ULONG> m_nRefs{1};
    bool m_bInitialized = false;
    bool m_bDeviceOpen = false;
    VoiceNode* m_pMaster = nullptr;
    // Kept sorted by CreateSubmixVoice, so RunPass sends each submix's mix on only after every
    // earlier-stage submix has added into it.
    std::vector<VoiceNode*> m_Submixes; // ordered by processing stage
    // Processed in creation order in each pass.
    std::vector<VoiceNode*> m_Sources;
};

// ---------------------------------------------------------------------------------------------
// Source voices

class SourceVoice final : public IXAudio2SourceVoice, public VoiceNode {
public:
    SourceVoice(Engine* engine, const WAVEFORMATEX& format, float maxRatio, IXAudio2VoiceCallback* callback)
        : VoiceNode(engine, eVoice_Source), m_Format(format), m_fMaxRatio(maxRatio), m_pCallback(callback)
    {
    }

    // Validation runs before the lock is taken, so a rejected call never waits for a pass to
    // finish.
    HRESULT SetVolume(float Volume, UINT32) override
    {
        if (!ValidVolume(Volume))
            return XAUDIO2_E_INVALID_CALL;
        std::lock_guard lock(m_pEngine->m_Lock);
        m_fVolume = Volume;
        return S_OK;
    }
    void GetVolume(float* pVolume) override
    {
        std::lock_guard lock(m_pEngine->m_Lock);
        if (pVolume)
            *pVolume = m_fVolume;
    }
    void DestroyVoice() override { m_pEngine->Destroy(this); }

    HRESULT Start(UINT32, UINT32) override
    {
        std::lock_guard lock(m_pEngine->m_Lock);
        m_bStarted = true;
        return S_OK;
    }
    HRESULT Stop(UINT32, UINT32) override
    {
        std::lock_guard lock(m_pEngine->m_Lock);
        m_bStarted = false;
        return S_OK;
    }
    HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* pBuffer, const XAUDIO2_BUFFER_WMA* pBufferWMA) override;
    HRESULT FlushSourceBuffers() override
    {
        std::lock_guard lock(m_pEngine->m_Lock);
        // While the voice is started, the front entry is kept. Example: a started voice with three
        // queued buffers marks only the second and third, while a stopped voice marks all three.
        for (size_t i = 0; i < m_Queue.size(); ++i)
            if (i > 0 || !m_bStarted)
                m_Queue[i].flushed = true;
        return S_OK;
    }
    void GetState(XAUDIO2_VOICE_STATE* pVoiceState) override
    {
        if (!pVoiceState)
            return;
        std::lock_guard lock(m_pEngine->m_Lock);
        // Reports the front entry's context even if it is marked flushed, because flushed entries
        // stay in the queue until the next Process.
        pVoiceState->pCurrentBufferContext = m_Queue.empty() ? nullptr : m_Queue.front().buffer.pContext;
        pVoiceState->BuffersQueued = static_cast<UINT32>(m_Queue.size());
        pVoiceState->SamplesPlayed = m_nSamplesPlayed;
    }
    HRESULT SetFrequencyRatio(float Ratio, UINT32) override
    {
        if (!std::isfinite(Ratio))
            return XAUDIO2_E_INVALID_CALL;
        std::lock_guard lock(m_pEngine->m_Lock);
        // An out-of-range ratio is clamped rather than rejected. Example: with a maximum of 2.0,
        // asking for 3.0 stores 2.0.
        m_fRatio = std::clamp(Ratio, 1.0f / 1024.0f, m_fMaxRatio);
        return S_OK;
    }
    void GetFrequencyRatio(float* pRatio) override
    {
        std::lock_guard lock(m_pEngine->m_Lock);
        if (pRatio)
            *pRatio = m_fRatio;
    }

    // One processing pass: removes flushed buffers, then mixes `frames` output frames.
    void Process(uint32_t frames);

private:
    // One submitted buffer, with its XAUDIO2_BUFFER fields turned into frame indices; playEnd and
    // loopEnd are exclusive.
    struct Queued {
        XAUDIO2_BUFFER buffer;
        // loopBegin and loopEnd are set only when LoopCount is above zero; Queued{} leaves them at
        // 0 otherwise.
        uint32_t playBegin, playEnd, loopBegin, loopEnd;
        uint32_t loopsLeft; // XAUDIO2_LOOP_INFINITE never counts down
        uint32_t position;  // frame index in the buffer's data
        // Set by PrepareFront when OnBufferStart is called; position is meaningful only from then
        // on.
        bool started = false;
        bool flushed = false;
    };

    void ReadFrame(const Queued& q, uint32_t frame, float& left, float& right) const;
    // Starts the front buffer and finishes those with nothing to play; false when none is left.
    bool PrepareFront();
    void FinishFront();
    void Advance();
    // The frame after the current one, for interpolation; the current one when nothing follows.
    void PeekNext(float& left, float& right, float curLeft, float curRight) const;

    WAVEFORMATEX m_Format;
    float m_fMaxRatio;
    float m_fRatio = 1.0f;
    IXAudio2VoiceCallback* m_pCallback;
    bool m_bStarted = false;
    std::deque<Queued> m_Queue;
    // How far playback is between the current source frame and the next, kept in [0, 1) between
    // output frames; it is also the interpolation weight of the next frame.
    double m_dFraction = 0.0;
    // Counts source frames advanced, not output frames; it is never reset, not even by a flush.
    uint64_t m_nSamplesPlayed = 0;
    // This voice's stereo output for one pass, which SendMix adds into each output.
    std::vector<float> m_Scratch;
};

HRESULT SourceVoice::SubmitSourceBuffer(const XAUDIO2_BUFFER* b, const XAUDIO2_BUFFER_WMA*)
{
    // The checks before the lock use only the buffer and the fixed format, so they never need the
    // engine.
    if (!b || !b->pAudioData || b->AudioBytes == 0 || b->AudioBytes > XAUDIO2_MAX_BUFFER_BYTES)
        return XAUDIO2_E_INVALID_CALL;
    if (b->LoopCount > XAUDIO2_MAX_LOOP_COUNT && b->LoopCount != XAUDIO2_LOOP_INFINITE)
        return XAUDIO2_E_INVALID_CALL;
    if (b->LoopCount == 0 && (b->LoopBegin != 0 || b->LoopLength != 0))
        return XAUDIO2_E_INVALID_CALL;
    // A trailing partial frame is not played.
    uint32_t frames = b->AudioBytes / m_Format.nBlockAlign;
    Queued q{};
    q.buffer = *b;
    q.playBegin = b->PlayBegin;
    // A PlayLength of 0 plays to the end of the data. The sum is taken in 64 bits, so a large
    // PlayBegin plus PlayLength cannot wrap past the frame count.
    uint64_t playEnd = b->PlayLength ? uint64_t(b->PlayBegin) + b->PlayLength : frames;
    if (playEnd > frames || q.playBegin > playEnd)
        return XAUDIO2_E_INVALID_CALL;
    q.playEnd = static_cast<uint32_t>(playEnd);
    q.loopsLeft = b->LoopCount;
    if (b->LoopCount > 0) {
        q.loopBegin = b->LoopBegin;
        // A LoopLength of 0 loops up to playEnd. The region must be non-empty, end inside the play
        // region, and end after playBegin, which keeps a playing position below loopEnd while
        // loops remain.
        uint64_t loopEnd = b->LoopLength ? uint64_t(b->LoopBegin) + b->LoopLength : q.playEnd;
        if (loopEnd > q.playEnd || q.loopBegin >= loopEnd || loopEnd <= q.playBegin)
            return XAUDIO2_E_INVALID_CALL;
        q.loopEnd = static_cast<uint32_t>(loopEnd);
    }
    std::lock_guard lock(m_pEngine->m_Lock);
    // The queue limit is checked under the lock because the mixer thread pops entries
    // concurrently; entries that are flushed but not yet removed still count toward it.
    if (m_Queue.size() >= XAUDIO2_MAX_QUEUED_BUFFERS)
        return XAUDIO2_E_INVALID_CALL;
    m_Queue.push_back(q);
    return S_OK;
}

void SourceVoice::ReadFrame(const Queued& q, uint32_t frame, float& left, float& right) const
{
    // Relies on IsValidSourceFormat to make nBlockAlign equal channels times bytes per sample.
    // Channels after the second are never read.
    const BYTE* p = q.buffer.pAudioData + size_t(frame) * m_Format.nBlockAlign;
    auto sample = [&](uint32_t channel) -> float {
        switch (m_Format.wBitsPerSample) {
        // 8-bit PCM is unsigned around 128; 16-bit PCM is signed. Both are scaled so that their
        // minimum maps to -1.0.
        case 8: return (float(p[channel]) - 128.0f) / 128.0f;
        case 16: {
            int16_t s;
            std::memcpy(&s, p + channel * 2, 2);
            return float(s) / 32768.0f;
        }
        default: {
            float f;
            std::memcpy(&f, p + channel * 4, 4);
            // A NaN or an infinity would poison every voice it is summed with, for as long as the
            // buffer plays (a looped one, for good): the bad sample alone is dropped.
            return std::isfinite(f) ? f : 0.0f;
        }
        }
    };
    left = sample(0);
    // A mono voice goes to both speakers at full scale.
    right = m_Format.nChannels >= 2 ? sample(1) : left;
}

// Loops until the front entry has a frame to play. Each OnBufferStart is followed by another look
// at the same entry, and an entry with playBegin equal to playEnd gets OnBufferStart and then
// OnBufferEnd in the same call.
bool SourceVoice::PrepareFront()
{
    while (!m_Queue.empty()) {
        Queued& q = m_Queue.front();
        // Process already removes entries flushed before the pass, so a flushed entry found here
        // was marked by a callback during this pass.
        if (q.flushed) {
            // Flushed from a callback during this pass.
            void* context = q.buffer.pContext;
            m_Queue.pop_front();
            if (m_pCallback)
                m_pCallback->OnBufferEnd(context);
            continue;
        }
        if (!q.started) {
            q.started = true;
            q.position = q.playBegin;
            if (m_pCallback)
                m_pCallback->OnBufferStart(q.buffer.pContext);
            continue; // the callback may have flushed it
        }
        if (q.position < q.playEnd)
            return true;
        FinishFront();
    }
    return false;
}

void SourceVoice::FinishFront()
{
    // Copied before pop_front so that its context and flags survive for the callbacks, which may
    // submit new buffers into the deque.
    Queued q = m_Queue.front();
    m_Queue.pop_front();
    if (!m_pCallback)
        return;
    // OnStreamEnd comes before the buffer's OnBufferEnd, and only for buffers carrying
    // END_OF_STREAM.
    if (q.buffer.Flags & XAUDIO2_END_OF_STREAM)
        m_pCallback->OnStreamEnd();
    m_pCallback->OnBufferEnd(q.buffer.pContext);
}

void SourceVoice::Advance()
{
    Queued& q = m_Queue.front();
    ++q.position;
    ++m_nSamplesPlayed;
    // A loop wrap is checked before the end of play, which is valid because loopEnd never exceeds
    // playEnd. Example: with LoopCount 2, the region plays three times, with loopsLeft going 2, 1,
    // 0, and then playback runs on to playEnd.
    if (q.loopsLeft > 0 && q.position >= q.loopEnd) {
        q.position = q.loopBegin;
        if (q.loopsLeft != XAUDIO2_LOOP_INFINITE)
            --q.loopsLeft;
        if (m_pCallback)
            m_pCallback->OnLoopEnd(q.buffer.pContext);
    } else if (q.position >= q.playEnd) {
        FinishFront();
    }
}

// Only called while the front entry has a frame at position, which Process guarantees through
// PrepareFront.
void SourceVoice::PeekNext(float& left, float& right, float curLeft, float curRight) const
{
    const Queued& q = m_Queue.front();
    uint32_t next = q.position + 1;
    if (q.loopsLeft > 0 && next >= q.loopEnd) {
        ReadFrame(q, q.loopBegin, left, right);
        return;
    }
    if (next < q.playEnd) {
        ReadFrame(q, next, left, right);
        return;
    }
    // At the end of a buffer, the next buffer's first frame is used as the interpolation target
    // even though that buffer has not started yet, so playback crosses between the two buffers
    // without a step.
    if (m_Queue.size() > 1) {
        const Queued& n = m_Queue[1];
        if (!n.flushed && n.playBegin < n.playEnd) {
            ReadFrame(n, n.playBegin, left, right);
            return;
        }
    }
    left = curLeft;
    right = curRight;
}

void SourceVoice::Process(uint32_t frames)
{
    // Flushed buffers leave first, each with its OnBufferEnd, whether the voice runs or not.
    std::vector<void*> flushed;
    // Flushed entries may sit anywhere after the front, so the whole deque is scanned. Their
    // callbacks run only after the erase, so a callback sees the queue already without them.
    for (auto it = m_Queue.begin(); it != m_Queue.end();) {
        if (it->flushed) {
            flushed.push_back(it->buffer.pContext);
            it = m_Queue.erase(it);
        } else {
            ++it;
        }
    }
    if (m_pCallback)
        for (void* context : flushed)
            m_pCallback->OnBufferEnd(context);
    // An empty queue restarts the next buffer exactly on its first frame, with no leftover
    // fraction.
    if (m_Queue.empty())
        m_dFraction = 0.0;
    if (!m_bStarted)
        return;

    // Source frames consumed per output frame. Example: a 22050 Hz source at ratio 1.0 into the
    // 44.1 kHz mix gives 0.5, so each source frame covers two output frames, the second halfway
    // toward the next frame.
    const double step = double(m_Format.nSamplesPerSec) * double(m_fRatio) / double(kXAudio2MixRate);
    if (m_pCallback) {
        // Example: with step 0.5, 256 frames and a fraction of 0, needed is 128. With one
        // unstarted 100-frame buffer and no loop, available is 100 and 28 frames are missing,
        // which is 112 bytes for 16-bit stereo.
        uint64_t needed = static_cast<uint64_t>(std::ceil(m_dFraction + step * frames));
        uint64_t available = 0;
        for (const Queued& q : m_Queue) {
            // Any infinitely looping buffer in the queue can supply all the frames, so no bytes
            // are reported as required.
            if (q.loopsLeft == XAUDIO2_LOOP_INFINITE) {
                available = needed;
                break;
            }
            uint32_t from = q.started ? q.position : q.playBegin;
            available += q.playEnd > from ? q.playEnd - from : 0;
            if (q.loopsLeft > 0)
                available += uint64_t(q.loopsLeft) * (q.loopEnd - q.loopBegin);
        }
        uint64_t missing = needed > available ? needed - available : 0;
        m_pCallback->OnVoiceProcessingPassStart(static_cast<UINT32>(missing * m_Format.nBlockAlign));
    }

    // Zeroed every pass, so the frames left after the queue runs dry are silence.
    m_Scratch.assign(size_t(frames) * 2, 0.0f);
    for (uint32_t i = 0; i < frames; ++i) {
        if (!PrepareFront()) {
            m_dFraction = 0.0;
            break;
        }
        if (step == 1.0 && m_dFraction == 0.0) {
            // Same rate, on a frame: a straight run up to the buffer's next boundary.
            Queued& q = m_Queue.front();
            uint32_t boundary = q.loopsLeft > 0 ? q.loopEnd : q.playEnd;
            // The run stops at the loop end while loops remain, or at the play end otherwise.
            // Example: position 10, boundary 14 and 100 frames left gives a run of 4; frames 10 to
            // 13 are read, position becomes 13, and Advance moves it to 14, where it wraps or
            // finishes.
            uint32_t run = std::min(frames - i, boundary - q.position);
            for (uint32_t k = 0; k < run; ++k)
                ReadFrame(q, q.position + k, m_Scratch[size_t(i + k) * 2], m_Scratch[size_t(i + k) * 2 + 1]);
            q.position += run - 1;
            m_nSamplesPlayed += run - 1;
            i += run - 1;
            Advance(); // the last frame of the run, with whatever boundary it meets
            continue;
        }
        float l, r, nl, nr;
        ReadFrame(m_Queue.front(), m_Queue.front().position, l, r);
        // When the fraction is 0, the current frame is used as it is, so no peek happens.
        if (m_dFraction > 0.0) {
            PeekNext(nl, nr, l, r);
            float t = static_cast<float>(m_dFraction);
            l += (nl - l) * t;
            r += (nr - r) * t;
        }
        m_Scratch[size_t(i) * 2] = l;
        m_Scratch[size_t(i) * 2 + 1] = r;
        m_dFraction += step;
        // A step above 1 can advance several source frames per output frame. PrepareFront runs
        // after each advance, so a buffer finished in the middle of the step is replaced before
        // the next read.
        while (m_dFraction >= 1.0) {
            m_dFraction -= 1.0;
            Advance();
            if (!PrepareFront()) {
                m_dFraction = 0.0;
                break;
            }
        }
    }
    // Sent even when the queue ran dry, so this voice's outputs receive its partial output or
    // silence.
    SendMix(m_Scratch.data(), frames);
    if (m_pCallback)
        m_pCallback->OnVoiceProcessingPassEnd();
}

// ---------------------------------------------------------------------------------------------
// Submix and mastering voices

// Submix and mastering voices differ only in their interface and their place in the graph.
template <class Interface, VoiceKind kKind>
class MixVoice final : public Interface, public VoiceNode {
public:
    // Submix and mastering voices process nothing themselves: RunPass fills their m_Mix, and
    // either the submix sends it on or Render reads the master's.
    explicit MixVoice(Engine* engine) : VoiceNode(engine, kKind) {}
    HRESULT SetVolume(float Volume, UINT32) override
    {
        if (!ValidVolume(Volume))
            return XAUDIO2_E_INVALID_CALL;
        std::lock_guard lock(m_pEngine->m_Lock);
        m_fVolume = Volume;
        return S_OK;
    }
    void GetVolume(float* pVolume) override
    {
        std::lock_guard lock(m_pEngine->m_Lock);
        if (pVolume)
            *pVolume = m_fVolume;
    }
    void DestroyVoice() override { m_pEngine->Destroy(this); }
};

using SubmixVoice = MixVoice<IXAudio2SubmixVoice, eVoice_Submix>;
using MasteringVoice = MixVoice<IXAudio2MasteringVoice, eVoice_Master>;

// ---------------------------------------------------------------------------------------------
// Engine

void PullFromEngine(void* user, float* out, uint32_t frames) { static_cast<Engine*>(user)->Render(out, frames); }

Engine::~Engine()
{
    // The device is closed first, so its thread stops calling Render before any voice is deleted.
    // This also deletes voices the client never destroyed.
    if (m_bDeviceOpen)
        BackendCloseAudio();
    for (VoiceNode* v : m_Sources)
        delete v;
    for (VoiceNode* v : m_Submixes)
        delete v;
    delete m_pMaster;
}

HRESULT Engine::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // Both IIDs hand out the same IXAudio2 pointer and add one reference.
    if (riid == IID_IUnknown || riid == IID_IXAudio2) {
        AddRef();
        *ppv = static_cast<IXAudio2*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG Engine::Release()
{
    // The decremented value is kept in a local, so this function never reads the object after it
    // may have been deleted.
    ULONG refs = --m_nRefs;
    if (refs == 0)
        delete this;
    return refs;
}

HRESULT Engine::Initialize(UINT32 Flags, UINT32)
{
    // Only the debug-engine flag (1) exists.
    if (Flags & ~1u)
        return E_INVALIDARG;
    std::lock_guard lock(m_Lock);
    // Voice creation fails until this flag is set.
    m_bInitialized = true;
    return S_OK;
}

bool Engine::ResolveSends(const XAUDIO2_VOICE_SENDS* sends, uint32_t stage, std::vector<VoiceNode*>& outputs)
{
    outputs.clear();
    if (!sends) {
        // With no send list, the voice sends to the master. Callers check that m_pMaster exists
        // first.
        outputs.push_back(m_pMaster);
        return true;
    }
    // A send count with no array is rejected, while a send list with SendCount 0 is accepted and
    // gives a voice with no outputs.
    if (sends->SendCount > 0 && !sends->pSends)
        return false;
    for (UINT32 i = 0; i < sends->SendCount; ++i) {
        // The cross-cast finds the VoiceNode base of any voice this file creates; any other object
        // yields null.
        VoiceNode* node = dynamic_cast<VoiceNode*>(sends->pSends[i].pOutputVoice);
        if (!node || node->m_pEngine != this || node->m_eKind == eVoice_Source)
            return false;
        // Audio only flows to later stages.
        if (node->m_eKind == eVoice_Submix && node->m_nStage <= stage && stage != UINT32(-1))
            return false;
        // Duplicate sends to the same output are collapsed, so a voice is never mixed into one
        // output twice.
        if (std::find(outputs.begin(), outputs.end(), node) == outputs.end())
            outputs.push_back(node);
    }
    return true;
}

bool IsValidSourceFormat(const WAVEFORMATEX* f)
{
    if (!f || f->nChannels == 0 || f->nChannels > XAUDIO2_MAX_AUDIO_CHANNELS)
        return false;
    if (f->nSamplesPerSec < XAUDIO2_MIN_SAMPLE_RATE || f->nSamplesPerSec > XAUDIO2_MAX_SAMPLE_RATE)
        return false;
    bool pcm = f->wFormatTag == WAVE_FORMAT_PCM && (f->wBitsPerSample == 8 || f->wBitsPerSample == 16);
    bool flt = f->wFormatTag == WAVE_FORMAT_IEEE_FLOAT && f->wBitsPerSample == 32;
    if (!pcm && !flt)
        return false;
    // Example: 16-bit stereo must give nBlockAlign 4, and 8-bit mono must give 1.
    return f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8;
}

HRESULT Engine::CreateSourceVoice(IXAudio2SourceVoice** ppSourceVoice, const WAVEFORMATEX* pSourceFormat, UINT32,
                                  float MaxFrequencyRatio, IXAudio2VoiceCallback* pCallback,
                                  const XAUDIO2_VOICE_SENDS* pSendList, const XAUDIO2_EFFECT_CHAIN* pEffectChain)
{
    if (!ppSourceVoice)
        return E_POINTER;
    *ppSourceVoice = nullptr;
    // Effect chains are refused outright, and the creation flags are ignored.
    if (!IsValidSourceFormat(pSourceFormat) || pEffectChain)
        return XAUDIO2_E_INVALID_CALL;
    if (!std::isfinite(MaxFrequencyRatio) || MaxFrequencyRatio < 1.0f / 1024.0f ||
        MaxFrequencyRatio > XAUDIO2_MAX_FREQ_RATIO)
        return XAUDIO2_E_INVALID_CALL;
    std::lock_guard lock(m_Lock);
    if (!m_bInitialized || !m_pMaster)
        return XAUDIO2_E_INVALID_CALL;
    std::vector<VoiceNode*> outputs;
    // Sources pass UINT32(-1) to skip the stage rule, so they may send to a submix of any stage.
    if (!ResolveSends(pSendList, UINT32(-1), outputs))
        return XAUDIO2_E_INVALID_CALL;
    SourceVoice* voice = new SourceVoice(this, *pSourceFormat, MaxFrequencyRatio, pCallback);
    voice->m_Outputs = outputs;
    m_Sources.push_back(voice);
    *ppSourceVoice = voice;
    return S_OK;
}

HRESULT Engine::CreateSubmixVoice(IXAudio2SubmixVoice** ppSubmixVoice, UINT32 InputChannels, UINT32 InputSampleRate,
                                  UINT32, UINT32 ProcessingStage, const XAUDIO2_VOICE_SENDS* pSendList,
                                  const XAUDIO2_EFFECT_CHAIN* pEffectChain)
{
    if (!ppSubmixVoice)
        return E_POINTER;
    *ppSubmixVoice = nullptr;
    // The mix runs at one rate and in stereo.
    if (InputChannels != kXAudio2MixChannels || InputSampleRate != kXAudio2MixRate || pEffectChain)
        return XAUDIO2_E_INVALID_CALL;
    std::lock_guard lock(m_Lock);
    if (!m_bInitialized || !m_pMaster)
        return XAUDIO2_E_INVALID_CALL;
    std::vector<VoiceNode*> outputs;
    if (!ResolveSends(pSendList, ProcessingStage, outputs))
        return XAUDIO2_E_INVALID_CALL;
    SubmixVoice* voice = new SubmixVoice(this);
    voice->m_nStage = ProcessingStage;
    voice->m_Outputs = outputs;
    // upper_bound places the new voice after existing voices of the same stage, so voices within a
    // stage keep their creation order.
    auto at = std::upper_bound(m_Submixes.begin(), m_Submixes.end(), ProcessingStage,
                               [](uint32_t stage, VoiceNode* v) { return stage < v->m_nStage; });
    m_Submixes.insert(at, voice);
    *ppSubmixVoice = voice;
    return S_OK;
}

HRESULT Engine::CreateMasteringVoice(IXAudio2MasteringVoice** ppMasteringVoice, UINT32 InputChannels,
                                     UINT32 InputSampleRate, UINT32, UINT32 DeviceIndex,
                                     const XAUDIO2_EFFECT_CHAIN* pEffectChain)
{
    if (!ppMasteringVoice)
        return E_POINTER;
    *ppMasteringVoice = nullptr;
    if ((InputChannels != XAUDIO2_DEFAULT_CHANNELS && InputChannels != kXAudio2MixChannels) ||
        (InputSampleRate != XAUDIO2_DEFAULT_SAMPLERATE && InputSampleRate != kXAudio2MixRate) || pEffectChain)
        return XAUDIO2_E_INVALID_CALL;
    // The mode is read before the lock; what it says at this moment decides whether a device
    // opens.
    int mode = g_OutputMode.load();
    MasteringVoice* voice = nullptr;
    {
        std::lock_guard lock(m_Lock);
        if (!m_bInitialized || m_pMaster)
            return XAUDIO2_E_INVALID_CALL;
        if (DeviceIndex != 0 || mode == eXAudio2Output_NoDevice)
            return XAUDIO2_STANDIN_E_NO_DEVICE;
        // Published as m_pMaster before the device opens, so the first Render already mixes
        // through it; a second CreateMasteringVoice fails while it exists.
        voice = new MasteringVoice(this);
        m_pMaster = voice;
    }
    // In any other mode than these two, no device opens and the mix can only be pulled through
    // XAudio2Render.
    if (mode == eXAudio2Output_Device) {
        // Outside the lock: the device's thread takes it as soon as it runs.
        std::string why;
        if (!BackendOpenAudio(PullFromEngine, this, &why)) {
            OutputDebugStringA(("SDL audio: " + why + "\n").c_str());
            std::lock_guard lock(m_Lock);
            // On failure the master is unpublished under the lock before it is deleted, so a
            // Render that is already running cannot read it afterwards.
            m_pMaster = nullptr;
            delete voice;
            return XAUDIO2_STANDIN_E_NO_DEVICE;
        }
        m_bDeviceOpen = true;
    }
    *ppMasteringVoice = voice;
    return S_OK;
}

bool Engine::IsOutputOfAnother(VoiceNode* voice)
{
    auto feeds = [voice](VoiceNode* v) {
        return std::find(v->m_Outputs.begin(), v->m_Outputs.end(), voice) != v->m_Outputs.end();
    };
    // Only sources and submixes are scanned, since the master has no outputs. Because a voice with
    // no send list sends to the master, the master cannot be destroyed while such voices remain.
    return std::any_of(m_Sources.begin(), m_Sources.end(), feeds) ||
           std::any_of(m_Submixes.begin(), m_Submixes.end(), feeds);
}

void Engine::Destroy(VoiceNode* voice)
{
    bool closeDevice = false;
    const VoiceKind kind = voice->m_eKind;
    {
        std::lock_guard lock(m_Lock);
        if (IsOutputOfAnother(voice)) {
            OutputDebugStringA("XAudio2: DestroyVoice on a voice that other voices still send to; ignored\n");
            return;
        }
        switch (voice->m_eKind) {
        // The voice must be in the list for its kind; find is given no fallback.
        case eVoice_Source: m_Sources.erase(std::find(m_Sources.begin(), m_Sources.end(), voice)); break;
        case eVoice_Submix: m_Submixes.erase(std::find(m_Submixes.begin(), m_Submixes.end(), voice)); break;
        case eVoice_Master:
            m_pMaster = nullptr;
            closeDevice = m_bDeviceOpen;
            m_bDeviceOpen = false;
            break;
        }
        if (kind != eVoice_Master)
            delete voice;
    }
    // Once m_pMaster is null, a Render that gets the lock fills its output with silence instead of
    // touching the master being deleted.
    if (kind == eVoice_Master) {
        // Closing waits for the device's thread, which may be waiting for the lock.
        if (closeDevice)
            BackendCloseAudio();
        delete voice;
    }
}

void Engine::RunPass(uint32_t frames)
{
    // Every mix buffer is zeroed before any source sends, so a submix can receive from sources and
    // earlier-stage submixes alike.
    m_pMaster->ClearMix(frames);
    for (VoiceNode* v : m_Submixes)
        v->ClearMix(frames);
    // By index over a copy: a callback may create voices.
    std::vector<VoiceNode*> sources = m_Sources;
    // The membership check skips a voice that an earlier voice's callback destroyed during this
    // pass. Voices created during the pass wait until the next pass.
    for (VoiceNode* v : sources)
        if (std::find(m_Sources.begin(), m_Sources.end(), v) != m_Sources.end())
            static_cast<SourceVoice*>(v)->Process(frames);
    // Submixes send in stage order, so each one has every input for this pass before it passes its
    // mix on.
    for (VoiceNode* v : m_Submixes)
        v->SendMix(v->m_Mix.data(), frames);
}

void Engine::Render(float* out, uint32_t frames)
{
    std::lock_guard lock(m_Lock);
    while (frames > 0) {
        // Long requests are split into passes of at most kXAudio2PassFrames frames. Three passes'
        // worth plus a few frames runs as three full passes and one short pass, each with its own
        // set of callbacks.
        uint32_t n = std::min(frames, kXAudio2PassFrames);
        if (!m_pMaster) {
            std::memset(out, 0, sizeof(float) * 2 * n);
        } else {
            RunPass(n);
            // The master's volume is applied here rather than through SendMix, since the master
            // has no outputs.
            float volume = m_pMaster->m_fVolume;
            for (size_t i = 0; i < size_t(n) * 2; ++i)
                out[i] = ClampOutputSample(m_pMaster->m_Mix[i] * volume);
        }
        out += size_t(n) * 2;
        frames -= n;
    }
}

HRESULT CreateEngineObject(REFIID riid, void** ppv)
{
    // The engine starts with one reference. A successful QueryInterface adds a second, and Release
    // drops the first, so the caller owns exactly one; on failure the count reaches 0 and the
    // engine is deleted.
    Engine* engine = new Engine();
    HRESULT hr = engine->QueryInterface(riid, ppv);
    engine->Release();
    return hr;
}

// Whoever names CLSID_XAudio2 links this file, and with it this registration.
[[maybe_unused]] const bool g_bClassRegistered = ComRegisterClass(CLSID_XAudio2, &CreateEngineObject);

} // namespace

// Affects only mastering voices created afterwards.
void XAudio2SetOutputMode(eXAudio2Output mode) { g_OutputMode.store(mode); }
eXAudio2Output XAudio2GetOutputMode() { return static_cast<eXAudio2Output>(g_OutputMode.load()); }

// Assumes the engine was made by this file's CreateEngineObject; it mixes on the caller's thread
// under the engine's lock, the same way the device's thread does.
void XAudio2Render(IXAudio2* engine, float* out, uint32_t frames) { static_cast<Engine*>(engine)->Render(out, frames); }
