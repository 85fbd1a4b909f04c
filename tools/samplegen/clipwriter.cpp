/*
 * Encodes images, silence or both into an AVI file through FFmpeg. WriteAviClip drives one Writer:
 * begin sets up the streams and writes the header, then each index gets its stretch of silence
 * followed by its frame, and finish drains the encoder and writes the trailer. Both streams share
 * one packet, which works because a write hands its contents to the muxer and leaves it blank. A
 * failing step ends the clip with false, and the destructor releases whatever was set up by then.
 */
#include "clipwriter.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

namespace clipwriter {

namespace {

constexpr int kSampleRate = 8000;

// Motion JPEG gets full-range 4:2:0, FFV1 keeps chroma at full resolution, and raw video keeps the
// byte order of the BGR888 input.
AVPixelFormat PixelFormatFor(VideoCodec codec)
{
    switch (codec) {
    case VideoCodec::Mjpeg: return AV_PIX_FMT_YUVJ420P;
    case VideoCodec::Ffv1: return AV_PIX_FMT_YUV444P;
    case VideoCodec::RawVideo: return AV_PIX_FMT_BGR24;
    }
    return AV_PIX_FMT_NONE;
}

AVCodecID CodecId(VideoCodec codec)
{
    switch (codec) {
    case VideoCodec::Mjpeg: return AV_CODEC_ID_MJPEG;
    case VideoCodec::Ffv1: return AV_CODEC_ID_FFV1;
    case VideoCodec::RawVideo: return AV_CODEC_ID_RAWVIDEO;
    }
    return AV_CODEC_ID_NONE;
}

// Everything one clip needs, freed in the destructor.
class Writer {
public:
    ~Writer();
    bool begin(const QString &path, const ClipSpec &params);
    bool writeFrame(const QImage &image, int index);
    bool writeSilence(int index);
    bool finish();

private:
    bool addAudio();
    bool addVideo(const ClipSpec &params);
    bool writeEncoded(bool flush);

    AVFormatContext *format_ = nullptr;
    AVCodecContext *encoder_ = nullptr;
    AVStream *video_ = nullptr;
    AVStream *audio_ = nullptr;
    AVFrame *frame_ = nullptr;
    AVPacket *packet_ = nullptr;
    SwsContext *sws_ = nullptr;
    int fps_ = 10;
    bool headerWritten_ = false;
};

Writer::~Writer()
{
    // The free functions accept null, so this also serves a Writer whose begin stopped halfway.
    // The file has to be closed while format_ still exists, since avformat_free_context does not
    // close it.
    sws_freeContext(sws_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&encoder_);
    if (format_ != nullptr && format_->pb != nullptr)
        avio_closep(&format_->pb);
    avformat_free_context(format_);
}

bool Writer::addAudio()
{
    audio_ = avformat_new_stream(format_, nullptr);
    if (audio_ == nullptr)
        return false;
    AVCodecParameters *par = audio_->codecpar;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->codec_id = AV_CODEC_ID_PCM_S16LE;
    par->sample_rate = kSampleRate;
    av_channel_layout_default(&par->ch_layout, 1);
    par->bits_per_coded_sample = 16;
    // One channel of 16-bit samples makes 2 bytes per block. No encoder is opened for this stream:
    // writeSilence supplies the PCM bytes itself.
    par->block_align = 2;
    par->bit_rate = kSampleRate * 16;
    audio_->time_base = {1, kSampleRate};
    return true;
}

bool Writer::addVideo(const ClipSpec &params)
{
    const AVCodec *codec = avcodec_find_encoder(CodecId(params.codec));
    // A failure at either step carries through as null, so the single check on encoder_ covers all
    // three calls.
    video_ = codec ? avformat_new_stream(format_, nullptr) : nullptr;
    encoder_ = video_ ? avcodec_alloc_context3(codec) : nullptr;
    if (encoder_ == nullptr)
        return false;
    const QImage &first = params.frames.front();
    encoder_->width = first.width();
    encoder_->height = first.height();
    encoder_->pix_fmt = PixelFormatFor(params.codec);
    // One tick is one frame, so a frame's index serves as its timestamp: index 5 at 10 frames per
    // second is 0.5 s.
    encoder_->time_base = {1, params.framesPerSecond};
    encoder_->framerate = {params.framesPerSecond, 1};
    // Each frame is coded as a key frame.
    encoder_->gop_size = 1;
    encoder_->color_range = params.codec == VideoCodec::Mjpeg ? AVCOL_RANGE_JPEG : AVCOL_RANGE_UNSPECIFIED;
    if (params.codec == VideoCodec::Mjpeg) {
        // Selects a fixed quantiser of 2 in place of a target bit rate; global_quality is given in
        // lambda units, hence the factor.
        encoder_->flags |= AV_CODEC_FLAG_QSCALE;
        encoder_->global_quality = FF_QP2LAMBDA * 2;
    }
    // This flag must be set before avcodec_open2, which is when the encoder decides where its
    // headers go.
    if (format_->oformat->flags & AVFMT_GLOBALHEADER)
        encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder_, codec, nullptr) < 0 || avcodec_parameters_from_context(video_->codecpar, encoder_) < 0)
        return false;
    video_->time_base = encoder_->time_base;
    frame_ = av_frame_alloc();
    if (frame_ == nullptr)
        return false;
    // av_frame_get_buffer sizes its allocation from these three fields, so they come first.
    frame_->format = encoder_->pix_fmt;
    frame_->width = encoder_->width;
    frame_->height = encoder_->height;
    sws_ = sws_getContext(encoder_->width, encoder_->height, AV_PIX_FMT_BGR24, encoder_->width, encoder_->height,
                          encoder_->pix_fmt, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
                          nullptr);
    return sws_ != nullptr && av_frame_get_buffer(frame_, 0) == 0;
}

bool Writer::begin(const QString &path, const ClipSpec &params)
{
    fps_ = params.framesPerSecond;
    if (avformat_alloc_output_context2(&format_, nullptr, "avi", nullptr) < 0)
        return false;
    packet_ = av_packet_alloc();
    // Audio is added first and so becomes stream 0, with video after it. Both must exist before
    // the header is written.
    if (packet_ == nullptr || (params.audio && !addAudio()) || (!params.frames.empty() && !addVideo(params)))
        return false;
    // The "file:" prefix keeps FFmpeg from reading a path that contains a colon as a protocol
    // name.
    if (avio_open(&format_->pb, ("file:" + QFile::encodeName(path)).constData(), AVIO_FLAG_WRITE) < 0)
        return false;
    headerWritten_ = avformat_write_header(format_, nullptr) >= 0;
    return headerWritten_;
}

bool Writer::writeEncoded(bool flush)
{
    // A null frame starts draining. After that the encoder takes no more frames, and the loop
    // below ends on AVERROR_EOF instead of EAGAIN.
    if (avcodec_send_frame(encoder_, flush ? nullptr : frame_) < 0)
        return false;
    for (;;) {
        const int rc = avcodec_receive_packet(encoder_, packet_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return false;
        // Writing the header may have changed the stream's time base, so the encoder's ticks are
        // converted.
        av_packet_rescale_ts(packet_, encoder_->time_base, video_->time_base);
        packet_->stream_index = video_->index;
        if (av_interleaved_write_frame(format_, packet_) < 0)
            return false;
    }
}

bool Writer::writeFrame(const QImage &image, int index)
{
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    // The encoder may still hold a reference to the previous picture's buffer;
    // av_frame_make_writable then gives frame_ a buffer of its own.
    if (bgr.size() != QSize(encoder_->width, encoder_->height) || av_frame_make_writable(frame_) < 0)
        return false;
    const uint8_t *src[4] = {bgr.constBits(), nullptr, nullptr, nullptr};
    // QImage pads rows to 4 bytes: a row 5 pixels wide has 15 bytes of data but a stride of 16.
    const int stride[4] = {int(bgr.bytesPerLine()), 0, 0, 0};
    sws_scale(sws_, src, stride, 0, bgr.height(), frame_->data, frame_->linesize);
    frame_->pts = index;
    return writeEncoded(false);
}

bool Writer::writeSilence(int index)
{
    // The sound that lasts one video frame: 8000 / 10 = 800 samples, or 1600 bytes. Chunk 3 then
    // starts at sample 2400, which is 0.3 s, together with frame 3. The frame rate must not be 0.
    const int samples = kSampleRate / fps_;
    if (av_new_packet(packet_, samples * 2) < 0)
        return false;
    memset(packet_->data, 0, size_t(samples) * 2);
    packet_->stream_index = audio_->index;
    packet_->pts = packet_->dts = int64_t(index) * samples;
    packet_->duration = samples;
    av_packet_rescale_ts(packet_, {1, kSampleRate}, audio_->time_base);
    return av_interleaved_write_frame(format_, packet_) >= 0;
}

bool Writer::finish()
{
    // Frames still inside the encoder must reach the muxer before the trailer closes the file.
    return (encoder_ == nullptr || writeEncoded(true)) && av_write_trailer(format_) == 0;
}

} // namespace

bool WriteAviClip(const QString &path, const ClipSpec &params)
{
    // This level applies to FFmpeg in the whole process, not just to this clip.
    av_log_set_level(AV_LOG_ERROR);
    Writer writer;
    if ((params.frames.empty() && !params.audio) || !writer.begin(path, params))
        return false;
    // A clip with audio alone has no frame count to follow, so it gets 10 chunks, one second at 10
    // frames per second.
    const int count = params.frames.empty() ? 10 : int(params.frames.size());
    for (int i = 0; i < count; ++i) {
        if (params.audio && !writer.writeSilence(i))
            return false;
        if (!params.frames.empty() && !writer.writeFrame(params.frames[size_t(i)], i))
            return false;
    }
    return writer.finish();
}

std::vector<QImage> FlatFrames(int width, int height, const std::vector<QColor> &colours)
{
    std::vector<QImage> frames;
    for (const QColor &c : colours) {
        // Already the format that writeFrame converts to.
        QImage img(width, height, QImage::Format_BGR888);
        img.fill(c);
        frames.push_back(img);
    }
    return frames;
}

} // namespace clipwriter
