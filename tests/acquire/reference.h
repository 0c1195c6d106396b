// What a received image must be: the picture file decoded by libjpeg itself, turned as the
// user asked, with its JFIF density or the edition's default resolution.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace reference {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // top row first
};

// An image of `width` x `height` from samples of `components` a pixel, top row first; grey as
// equal red, green and blue.
inline Image FromSamples(const std::vector<uint8_t>& samples, int width, int height, int components) {
    Image image;
    image.width = width;
    image.height = height;
    for (size_t i = 0; i + components <= samples.size(); i += components)
        for (int c = 0; c < 3; ++c) image.rgb.push_back(samples[i + (components == 3 ? c : 0)]);
    return image;
}

inline bool Decode(const std::vector<uint8_t>& jpeg, Image* image) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image->width = static_cast<int>(info.output_width);
    image->height = static_cast<int>(info.output_height);
    image->rgb.assign(size_t(image->width) * image->height * 3, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->rgb.data() + size_t(info.output_scanline) * image->width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Rotation 1 a quarter turn clockwise, 2 a half turn, 3 a quarter turn counter-clockwise.
inline Image Rotate(const Image& in, int rotation) {
    if (rotation == 0) return in;
    Image out;
    const int W = in.width, H = in.height;
    out.width = rotation == 2 ? W : H;
    out.height = rotation == 2 ? H : W;
    out.rgb.assign(in.rgb.size(), 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int nx = 0, ny = 0;
            if (rotation == 1) nx = H - 1 - y, ny = x;
            else if (rotation == 2) nx = W - 1 - x, ny = H - 1 - y;
            else nx = y, ny = W - 1 - x;
            for (int c = 0; c < 3; ++c)
                out.rgb[(size_t(ny) * out.width + nx) * 3 + c] = in.rgb[(size_t(y) * W + x) * 3 + c];
        }
    return out;
}

// The resolution the source reports: the JFIF density in dots per inch, else the default.
inline void Resolution(const std::vector<uint8_t>& jpeg, uint32_t defaultDpi, uint32_t* x, uint32_t* y) {
    if (jpeg.size() >= 18 && jpeg[0] == 0xFF && jpeg[1] == 0xD8 && std::string(jpeg.begin() + 6, jpeg.begin() + 10) == "JFIF" &&
        jpeg[13] == 1) {
        *x = (jpeg[14] << 8) | jpeg[15];
        *y = (jpeg[16] << 8) | jpeg[17];
        if (*x == 0) *x = 0xFFFF;
        if (*y == 0) *y = 0xFFFF;
        return;
    }
    *x = *y = defaultDpi;
}

inline bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes->clear();
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes->insert(bytes->end(), chunk, chunk + got);
    std::fclose(file);
    return true;
}

}  // namespace reference
