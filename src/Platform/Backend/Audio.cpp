// The SDL audio device.
#include "Platform/Backend/Audio.h"

#include <SDL.h>

#include <cstring>
#include <string>

namespace {

// Zero means no device is open; open, close and BackendIsAudioOpen all test it.
SDL_AudioDeviceID g_AudioDevice = 0;
BackendAudioPull g_pPull = nullptr;
void* g_pPullUser = nullptr;

void SDLCALL AudioCallback(void*, Uint8* stream, int length)
{
    // A stereo float frame is 8 bytes, so a request for 8192 bytes gives 1024 frames.
    uint32_t frames = static_cast<uint32_t>(length) / (2 * sizeof(float));
    // Without a pull function the buffer is filled with zero bytes, which read as 0.0f silence.
    if (g_pPull)
        g_pPull(g_pPullUser, reinterpret_cast<float*>(stream), frames);
    else
        std::memset(stream, 0, static_cast<size_t>(length));
}

} // namespace

bool BackendOpenAudio(BackendAudioPull pull, void* user, std::string* why)
{
    // A second open while a device is open fails without setting why.
    if (g_AudioDevice != 0)
        return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (why)
            *why = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = AudioCallback;
    SDL_AudioSpec have;
    // Stored before the open; the device starts paused, so the callback reads them only once
    // SDL_PauseAudioDevice unpauses it below.
    g_pPull = pull;
    g_pPullUser = user;
    // No changes allowed: SDL converts to whatever the hardware takes.
    g_AudioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (g_AudioDevice == 0) {
        if (why)
            *why = SDL_GetError();
        // On failure the pull function and the subsystem reference are undone, leaving the state
        // as before the call.
        g_pPull = nullptr;
        g_pPullUser = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(g_AudioDevice, 0);
    return true;
}

void BackendCloseAudio()
{
    if (g_AudioDevice == 0)
        return;
    // Closing waits for a running callback to return.
    SDL_CloseAudioDevice(g_AudioDevice);
    g_AudioDevice = 0;
    g_pPull = nullptr;
    g_pPullUser = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool BackendIsAudioOpen() { return g_AudioDevice != 0; }
