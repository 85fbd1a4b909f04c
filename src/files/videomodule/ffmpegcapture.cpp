// The video module: one frame of a clip through FFmpeg, behind the plain entry point of
// files/videomodule.h. Built as a shared module of its own and loaded by the first clip.
//
// The clip is hostile input like any other file: it is read through our own I/O callbacks
// from a regular file only (FFmpeg's protocols are never used, so a name cannot become a URL
// and a playlist cannot open other files), the whole capture runs against a deadline, the
// number of packets read is capped, and frame sizes are checked before any pixels exist.
#include "files/videomodule.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kTimeLimit = std::chrono::seconds(5);
constexpr int kMaxPackets = 20000;
constexpr int kMaxSide = 65535;
constexpr int64_t kMaxPixels = 400000000;
constexpr int kIoBufferSize = 32768;

void QuietFfmpeg()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// The open clip file with the deadline every FFmpeg call is held to.
struct Source {
    int fd = -1;
    Clock::time_point deadline;
    bool late() const { return Clock::now() > deadline; }
};

int ReadPacket(void *opaque, uint8_t *buf, int size)
{
    auto *src = static_cast<Source *>(opaque);
    if (src->late())
        return AVERROR_EXIT;
    const ssize_t n = ::read(src->fd, buf, size_t(size));
    if (n < 0)
        return AVERROR(errno);
    return n == 0 ? AVERROR_EOF : int(n);
}

int64_t SeekSource(void *opaque, int64_t offset, int whence)
{
    auto *src = static_cast<Source *>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        return ::fstat(src->fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    const off_t pos = ::lseek(src->fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return pos < 0 ? AVERROR(errno) : int64_t(pos);
}

int Interrupted(void *opaque)
{
    return static_cast<Source *>(opaque)->late() ? 1 : 0;
}

// A demuxer that wants to open further files or URLs (playlists, references) gets none.
int RefuseOpen(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **)
{
    return AVERROR(EPERM);
}

// Opens path for reading when it is a regular file (a FIFO or device would block).
int OpenRegularFile(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool SizeAllowed(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           int64_t(width) * height <= kMaxPixels;
}

// Everything one capture holds; freed in reverse order whatever step failed.
class Capture {
public:
    ~Capture();
    bool open(const char *path);
    bool openDecoder();
    bool decodeFrameAt(double streamTime);
    bool convert(OrbelVideoFrameBuffer frameBuffer, void *context) const;

private:
    bool findStreamInfo();
    bool seek(int64_t target);
    int receive(int64_t target, bool &done);
    int feed();

    Source src_;
    AVIOContext *io_ = nullptr;
    AVFormatContext *format_ = nullptr;
    AVCodecContext *codec_ = nullptr;
    AVPacket *packet_ = nullptr;
    AVFrame *frame_ = nullptr;
    AVFrame *kept_ = nullptr; // the best frame so far
    int stream_ = -1;
    int packets_ = 0;
};

Capture::~Capture()
{
    av_frame_free(&kept_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    if (io_ != nullptr)
        av_freep(&io_->buffer);
    avio_context_free(&io_);
    if (src_.fd >= 0)
        ::close(src_.fd);
}

bool Capture::open(const char *path)
{
    src_.deadline = Clock::now() + kTimeLimit;
    src_.fd = OpenRegularFile(path);
    if (src_.fd < 0)
        return false;
    auto *buffer = static_cast<unsigned char *>(av_malloc(kIoBufferSize));
    if (buffer == nullptr)
        return false;
    io_ = avio_alloc_context(buffer, kIoBufferSize, 0, &src_, ReadPacket, nullptr, SeekSource);
    if (io_ == nullptr) {
        av_free(buffer);
        return false;
    }
    format_ = avformat_alloc_context();
    if (format_ == nullptr)
        return false;
    format_->pb = io_;
    format_->io_open = RefuseOpen;
    format_->interrupt_callback = {Interrupted, &src_};
    format_->probesize = 5000000;
    format_->max_analyze_duration = 5 * AV_TIME_BASE;
    if (avformat_open_input(&format_, nullptr, nullptr, nullptr) < 0)
        return false; // format_ is freed by the failed open
    if (!findStreamInfo())
        return false;
    for (unsigned i = 0; i < format_->nb_streams && stream_ < 0; ++i)
        if (format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            stream_ = int(i);
    return stream_ >= 0;
}

// Probing decodes a few frames of every stream: with the size limit and on this thread only.
bool Capture::findStreamInfo()
{
    std::vector<AVDictionary *> options(format_->nb_streams, nullptr);
    for (AVDictionary *&o : options) {
        av_dict_set_int(&o, "max_pixels", kMaxPixels, 0);
        av_dict_set_int(&o, "threads", 1, 0);
    }
    const int rc = avformat_find_stream_info(format_, options.empty() ? nullptr : options.data());
    for (AVDictionary *&o : options)
        av_dict_free(&o);
    return rc >= 0;
}

bool Capture::openDecoder()
{
    const AVCodecParameters *par = format_->streams[stream_]->codecpar;
    if (!SizeAllowed(par->width, par->height))
        return false;
    const AVCodec *decoder = avcodec_find_decoder(par->codec_id);
    if (decoder == nullptr)
        return false;
    codec_ = avcodec_alloc_context3(decoder);
    if (codec_ == nullptr || avcodec_parameters_to_context(codec_, par) < 0)
        return false;
    codec_->thread_count = 1;
    codec_->max_pixels = kMaxPixels;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    return avcodec_open2(codec_, decoder, nullptr) == 0 && packet_ != nullptr && frame_ != nullptr;
}

bool Capture::seek(int64_t target)
{
    if (av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD) < 0)
        return av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) >= 0;
    return true;
}

// Takes the decoder's frames until the one shown at target: the last frame that starts at or
// before target (the first frame, when even that one starts later).
int Capture::receive(int64_t target, bool &done)
{
    for (;;) {
        const int rc = avcodec_receive_frame(codec_, frame_);
        if (rc < 0)
            return rc == AVERROR(EAGAIN) ? 0 : rc;
        const int64_t pts = frame_->best_effort_timestamp;
        const bool later = pts != AV_NOPTS_VALUE && pts > target;
        done = pts == AV_NOPTS_VALUE || pts >= target;
        if (!later || kept_ == nullptr) {
            av_frame_free(&kept_);
            kept_ = av_frame_clone(frame_);
        }
        av_frame_unref(frame_);
        if (kept_ == nullptr)
            return AVERROR(ENOMEM);
        if (done)
            return 0;
    }
}

// Hands the next packet of the video stream to the decoder; AVERROR_EOF at the end.
int Capture::feed()
{
    for (;;) {
        if (++packets_ > kMaxPackets || src_.late())
            return AVERROR_EXIT;
        const int rc = av_read_frame(format_, packet_);
        if (rc == AVERROR_EOF)
            avcodec_send_packet(codec_, nullptr); // drain what the decoder still holds
        if (rc < 0)
            return rc;
        const bool ours = packet_->stream_index == stream_;
        const int sent = ours ? avcodec_send_packet(codec_, packet_) : 0;
        av_packet_unref(packet_);
        if (ours && sent != AVERROR_INVALIDDATA)
            return sent == AVERROR(EAGAIN) ? 0 : sent; // a damaged packet is skipped
    }
}

bool Capture::decodeFrameAt(double streamTime)
{
    const AVStream *stream = format_->streams[stream_];
    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    int64_t target = start;
    if (streamTime > 0 && std::isfinite(streamTime) && stream->time_base.num > 0 && stream->time_base.den > 0) {
        // A time that lands on a frame's start, give or take rounding, is that frame's.
        const double ticks = streamTime * stream->time_base.den / stream->time_base.num;
        target = start + int64_t(std::floor(std::min(ticks, 1e15) + 1e-6));
        if (!seek(target))
            return false;
    }
    bool done = false;
    bool ended = false;
    for (;;) {
        if (receive(target, done) < 0 || done || ended)
            break; // after the end the decoder has given all its frames
        const int rc = feed();
        if (rc == AVERROR_EOF)
            ended = true;
        else if (rc < 0)
            return false; // read error, deadline or packet cap
    }
    return kept_ != nullptr; // past the end: the last frame of the clip
}

bool Capture::convert(OrbelVideoFrameBuffer frameBuffer, void *context) const
{
    const int w = kept_->width, h = kept_->height;
    const auto format = AVPixelFormat(kept_->format);
    if (!SizeAllowed(w, h) || format <= AV_PIX_FMT_NONE || !sws_isSupportedInput(format))
        return false;
    SwsContext *sws = sws_getContext(w, h, format, w, h, AV_PIX_FMT_BGR24,
                                     SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (sws == nullptr)
        return false;
    std::ptrdiff_t stride = 0;
    unsigned char *pixels = frameBuffer(context, w, h, &stride);
    // A row of 3 * 65535 bytes is far below INT_MAX: only a buffer too narrow is refused.
    bool ok = pixels != nullptr && stride >= std::ptrdiff_t(w) * 3 && stride <= std::numeric_limits<int>::max();
    if (ok) {
        uint8_t *dst[4] = {pixels, nullptr, nullptr, nullptr};
        const int dstStride[4] = {int(stride), 0, 0, 0};
        ok = sws_scale(sws, kept_->data, kept_->linesize, 0, h, dst, dstStride) == h;
    }
    sws_freeContext(sws);
    return ok;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int orbel_video_capture_v1(const char *path, double streamTime,
                                                                              OrbelVideoFrameBuffer frameBuffer,
                                                                              void *context)
{
    if (path == nullptr || frameBuffer == nullptr)
        return 0;
    QuietFfmpeg();
    try {
        Capture capture;
        return capture.open(path) && capture.openDecoder() && capture.decodeFrameAt(streamTime) &&
                       capture.convert(frameBuffer, context)
                   ? 1
                   : 0;
    } catch (...) { // out of memory: no frame
        return 0;
    }
}

// The exported name and the declared type are the ones the loader looks for.
static_assert(std::string_view(kOrbelVideoCaptureSymbol) == "orbel_video_capture_v1");
[[maybe_unused]] static constexpr OrbelVideoCapture kTypeCheck = orbel_video_capture_v1;
