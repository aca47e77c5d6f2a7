// A scripted stand-in for the media player behind the window calls. While it lives it answers
// FindWindowA, SendMessageA, GetWindowTextLengthA and GetWindowTextA in place of the desktop's
// players, as the test has set it up, and records every call in order.
//
//     ScriptedPlayer player;             // present, version 1, playing
//     player.SetCaption("1. Artist - Song - Winamp");
//     player.SetTimes(2500, 185);
//     player.SetPresent(false);          // the window is gone: searches give the null handle
#pragma once

#include "platform/winapi/WindowCalls.h"

#include <functional>
#include <string>
#include <vector>

class ScriptedPlayer : public winapi::WindowCalls {
public:
    ScriptedPlayer();
    ~ScriptedPlayer() override;
    ScriptedPlayer(const ScriptedPlayer&) = delete;
    ScriptedPlayer& operator=(const ScriptedPlayer&) = delete;

    // Whether a window of PlayerWindowClass is there. While it is not, every handle answers as the
    // null handle, also one found earlier.
    void SetPresent(bool present) { present_ = present; }
    void SetVersion(LRESULT version) { version_ = version; }
    // PlayerMessage::Playing, Paused, Stopped or any other value the test wants answered.
    void SetPlayingState(LRESULT state) { playingState_ = state; }
    void SetTimes(LRESULT positionMs, LRESULT lengthS) {
        positionMs_ = positionMs;
        lengthS_ = lengthS;
    }
    void SetRates(LRESULT sampleRateKHz, LRESULT bitRateKbps) {
        sampleRate_ = sampleRateKHz;
        bitRate_ = bitRateKbps;
    }
    // The caption as 8-bit bytes, taken as they are.
    void SetCaption(const std::string& caption) { caption_ = caption; }

    // Runs before each call is answered, with the call as it is recorded; lets a test change the
    // player between two calls (close it just before the title is read, say).
    void OnCall(std::function<void(const std::string& call)> hook) { onCall_ = std::move(hook); }

    // "FindWindowA Winamp v1.x", "SendMessageA 1024 1 126", "GetWindowTextLengthA",
    // "GetWindowTextA 27" (the buffer size passed).
    const std::vector<std::string>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }

    // The handle its window has while present.
    static HWND Window();

    HWND FindWindowA(LPCSTR className, LPCSTR windowName) override;
    LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int GetWindowTextLengthA(HWND window) override;
    int GetWindowTextA(HWND window, LPSTR buffer, int size) override;

private:
    void Record(const std::string& call);
    bool Answers(HWND window) const { return present_ && window == Window(); }

    bool present_ = true;
    LRESULT version_ = 1;
    LRESULT playingState_ = PlayerMessage::Playing;
    LRESULT positionMs_ = 0;
    LRESULT lengthS_ = 0;
    LRESULT sampleRate_ = 0;
    LRESULT bitRate_ = 0;
    std::string caption_;
    std::function<void(const std::string&)> onCall_;
    std::vector<std::string> calls_;
};
