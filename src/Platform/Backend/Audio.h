// The SDL audio device: 44.1 kHz stereo float, pulled on SDL's audio thread from the mixer
// that opened it.
#pragma once

#include <cstdint>
#include <string>

// Fills `frames` interleaved stereo float frames.
typedef void (*BackendAudioPull)(void* user, float* out, uint32_t frames);

// Opens the default output device and starts it; false when there is none, with SDL's reason in
// `why` (when given). One device at a time.
bool BackendOpenAudio(BackendAudioPull pull, void* user, std::string* why = nullptr);
// Stops and closes the device; when it returns, the pull function is no longer running.
void BackendCloseAudio();
bool BackendIsAudioOpen();
