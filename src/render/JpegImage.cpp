/*
 * Decodes JPEG bytes held in memory with libjpeg, through a source manager that copies the data
 * out in 4096-byte chunks and an error manager that longjmps back instead of exiting. decodeJpeg
 * builds both managers and a decompress object, then decode reads the header, checks the output
 * size and reads scanlines into 4-byte-aligned RGB rows. Once the data is used up the source keeps
 * supplying end-of-image markers. Any error or rejected size leaves the image empty.
 */
#include "render/JpegImage.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace render {
namespace {

constexpr size_t kChunk = 4096;

// libjpeg reports fatal errors by calling error_exit, which must not return:
// it jumps back to the decode call. Only plain data lives across the jump.
struct ErrorManager {
    // base must be the first member: onError casts info->err back to ErrorManager.
    jpeg_error_mgr base;
    jmp_buf jump;
};

struct MemorySource {
    // base must be the first member: fillBuffer casts info->src back to MemorySource.
    jpeg_source_mgr base;
    const uint8_t* data;
    size_t size;
    size_t offset;
    // Set by the first fill, so an empty input can be told apart from data that ran out later.
    bool started;
    bool exhausted;         // end-of-image markers are being supplied
    JOCTET buffer[kChunk];
};

void onError(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    fputs("internal error in jpeglib\n", stderr);
    // Does not return; control resumes at the most recent setjmp on err.jump.
    longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void onMessage(j_common_ptr, int) {}   // warnings (e.g. premature end) are not shown

void initSource(j_decompress_ptr) {}

boolean fillBuffer(j_decompress_ptr info) {
    auto* src = reinterpret_cast<MemorySource*>(info->src);
    size_t count = src->size - src->offset;
    if (count > kChunk)
        count = kChunk;
    if (count == 0) {
        // No bytes at all on the first fill is an error exit, which jumps rather than returning.
        if (!src->started)
            ERREXIT(info, JERR_INPUT_EMPTY);
        // Every later fill past the end supplies the two bytes FF D9 again.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        src->exhausted = true;
        count = 2;
    } else {
        memcpy(src->buffer, src->data + src->offset, count);
        // The marker swap is made on the copy in buffer; the caller's data is not changed.
        if (!src->started && count >= 4 && src->buffer[0] == 0xFF && src->buffer[1] == 0xD9 &&
            src->buffer[2] == 0xFF && src->buffer[3] == 0xD8) {
            src->buffer[1] = 0xD8;
            src->buffer[3] = 0xD9;
        }
        src->offset += count;
    }
    src->started = true;
    src->base.next_input_byte = src->buffer;
    src->base.bytes_in_buffer = count;
    return TRUE;
}

void skipData(j_decompress_ptr info, long count) {
    jpeg_source_mgr* src = info->src;
    // Refills until the skip fits in the buffer; past the end each refill yields two marker bytes.
    while (count > long(src->bytes_in_buffer)) {
        count -= long(src->bytes_in_buffer);
        fillBuffer(info);
    }
    if (count > 0) {
        src->next_input_byte += count;
        src->bytes_in_buffer -= size_t(count);
    }
}

void termSource(j_decompress_ptr) {}

// Header reading: a tables-only datastream may come first; stop when the
// data is used up rather than reading end markers forever.
bool readHeader(jpeg_decompress_struct& info, MemorySource& src) {
    // With FALSE, a tables-only stream returns without an image, so the header is read again, at
    // most 16 times.
    for (int tries = 0; tries < 16; ++tries) {
        int result = jpeg_read_header(&info, FALSE);
        if (result == JPEG_HEADER_OK)
            return true;
        if (src.exhausted)
            return false;
    }
    return false;
}

bool sizeAccepted(const jpeg_decompress_struct& info) {
    // Only three-component output passes, matching the RGB rows built in decode.
    return info.output_width > 0 && info.output_height > 0 &&
           info.output_width <= JDIMENSION(kJpegMaxSide) &&
           info.output_height <= JDIMENSION(kJpegMaxSide) &&
           size_t(info.output_width) * info.output_height <= kJpegMaxPixels &&
           info.output_components == 3;
}

// Everything that can jump lives in this function; its locals are plain data
// and the image is written through a pointer.
bool decode(jpeg_decompress_struct& info, ErrorManager& err, MemorySource& src, JpegImage* image) {
    // volatile so its value is still valid after a longjmp back into this frame.
    volatile bool started = false;
    // Replaces decodeJpeg's jump target, so errors during decoding land here and abort the started
    // decompression.
    if (setjmp(err.jump)) {
        if (started)
            jpeg_abort_decompress(&info);
        return false;
    }
    if (!readHeader(info, src))
        return false;
    info.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&info);
    if (!sizeAccepted(info))
        return false;
    jpeg_start_decompress(&info);
    started = true;
    image->width = int(info.output_width);
    image->height = int(info.output_height);
    // Rounds up to a multiple of 4: width 5 gives (15 + 3) & ~3 = 16.
    image->pitch = (image->width * 3 + 3) & ~3;
    image->rows.assign(size_t(image->pitch) * size_t(image->height), 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->rows.data() + size_t(info.output_scanline) * size_t(image->pitch);
        // Stopping early leaves the remaining rows zero-filled.
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            break;
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

bool decodeJpeg(const uint8_t* data, size_t size, JpegImage& image) {
    image = JpegImage{};
    if (!data || size == 0)
        return false;
    jpeg_decompress_struct info;
    ErrorManager err;
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = onError;
    err.base.emit_message = onMessage;
    MemorySource* src = new MemorySource{};
    src->data = data;
    src->size = size;
    src->base.init_source = initSource;
    src->base.fill_input_buffer = fillBuffer;
    src->base.skip_input_data = skipData;
    src->base.resync_to_restart = jpeg_resync_to_restart;
    src->base.term_source = termSource;

    bool ok = false;
    // Guards jpeg_create_decompress too; if it jumps, ok stays false and destroy is skipped.
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&info);
        info.src = &src->base;
        ok = decode(info, err, *src, &image);
        // Runs before delete src, since info.src points into that object.
        jpeg_destroy_decompress(&info);
    }
    delete src;
    if (!ok)
        image = JpegImage{};
    return ok;
}

}  // namespace render
