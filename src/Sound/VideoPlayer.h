#pragma once
#include <cstdint>
#include <memory>

namespace Platform {
class Movie;
struct VideoFrame;
class Texture;
} // namespace Platform

// Where a video is shown: the full width of the screen, its height from the
// aspect, centred vertically.
struct SVideoRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
SVideoRect GetVideoRect(int32_t screenWidth, int32_t screenHeight, float aspect);

// Plays one video between two frames of the game: the game loop stands still,
// the disc track and the sounds are interrupted and resumed afterwards, and a
// click or Escape, Space or Return ends it early.
class CVideoPlayer {
public:
    CVideoPlayer();
    virtual ~CVideoPlayer();
    CVideoPlayer(const CVideoPlayer&) = delete;
    CVideoPlayer& operator=(const CVideoPlayer&) = delete;

    void Play(const char* file, float aspect);
    void Release();

    std::unique_ptr<Platform::Movie> m_pMovie;
    Platform::Texture* m_pTexture = nullptr;
    SVideoRect m_Rect;
    bool m_bPlaying = false;
    // Pictures shown by the last Play.
    int32_t m_iFramesShown = 0;

private:
    void ShowPicture(const Platform::VideoFrame& frame);
};

// Finds "<GamePath>/Videos/<name>.avi", else "<CDPath>Videos/<name>.avi", plays it at
// the aspect 1.77 and resets the graphics device; false (and nothing done) when
// neither file exists, otherwise the result of the reset.
bool PlayVideo(const char* name);
// The same at the given aspect, without an answer.
void PlayVideoWithAspect(const char* name, float aspect);
