/* Turns a PNG of 8-bit RGB or RGBA, as rsvg-convert writes it, into a 24-bit Windows bitmap over a
   white background, for the installer's pictures (NSIS reads only bitmaps). Built and run on
   the build machine. Usage: png_to_bmp IN.png OUT.bmp */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

/* Reads a big-endian 32-bit value, the byte order PNG uses for chunk lengths and header fields. */
static uint32_t be32(const unsigned char *p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

/* Writes a little-endian 32-bit value, the byte order of the bitmap header. */
static void le32(unsigned char *p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

/* Prints the reason and returns 1, so main can end with return fail(...) and exit nonzero. */
static int fail(const char *why) {
    fprintf(stderr, "png_to_bmp: %s\n", why);
    return 1;
}

/* Picks whichever of left (a), above (b) and upper-left (c) lies nearest to a + b - c, ties going
   to a, then b; a=10, b=20, c=15 gives p=15 and distances 5, 5, 0, so c. */
static int paeth(int a, int b, int c) {
    int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

int main(int argc, char **argv) {
    if (argc != 3) return fail("usage: png_to_bmp IN.png OUT.bmp");
    FILE *in = fopen(argv[1], "rb");
    if (!in) return fail("cannot open the PNG");
    fseek(in, 0, SEEK_END);
    long size = ftell(in);
    fseek(in, 0, SEEK_SET);
    /* 33 bytes is the 8-byte signature plus a header chunk of 12 framing and 13 data bytes. */
    if (size < 33 || size > 64L * 1024 * 1024) return fail("not a PNG of a sensible size");
    unsigned char *png = malloc((size_t)size);
    if (!png || fread(png, 1, (size_t)size, in) != (size_t)size) return fail("cannot read the PNG");
    fclose(in);
    if (memcmp(png, "\x89PNG\r\n\x1a\n", 8) != 0) return fail("not a PNG");
    uint32_t width = 0, height = 0, channels = 0;
    unsigned char *idat = NULL;
    size_t idatSize = 0;
    /* Each chunk is 4 length bytes, 4 type bytes, the data and a 4-byte CRC that is not checked;
       the walk stops once fewer than 12 bytes remain. */
    for (long at = 8; at + 12 <= size;) {
        uint32_t length = be32(png + at);
        /* Measured against what is left after this chunk's framing, so its data and CRC lie inside
           the buffer. */
        if (length > (uint32_t)(size - at - 12)) return fail("a chunk runs past the end");
        const unsigned char *type = png + at + 4, *data = png + at + 8;
        if (memcmp(type, "IHDR", 4) == 0) {
            if (length < 13) return fail("short header");
            width = be32(data);
            height = be32(data + 4);
            /* Requires bit depth 8, colour type 2 (RGB) or 6 (RGBA) and no interlacing. */
            if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0)
                return fail("only 8-bit RGB or RGBA without interlacing is read");
            channels = data[9] == 6 ? 4 : 3;
        } else if (memcmp(type, "IDAT", 4) == 0) {
            /* The IDAT chunks together form one zlib stream, so their data is joined before
               inflating. */
            idat = realloc(idat, idatSize + length);
            if (!idat) return fail("out of memory");
            memcpy(idat + idatSize, data, length);
            idatSize += length;
        }
        at += 12 + (long)length;
    }
    if (width == 0 || height == 0 || width > 8192 || height > 8192 || !idat || !channels)
        return fail("no picture");
    const size_t stride = (size_t)width * channels;
    /* Each row inflates to a filter-type byte plus the pixels; width 100 RGBA gives 401 bytes a
       row. */
    uLongf rawSize = (uLongf)((stride + 1) * height);
    unsigned char *raw = malloc(rawSize);
    if (!raw || uncompress(raw, &rawSize, idat, (uLong)idatSize) != Z_OK ||
        rawSize != (stride + 1) * height)
        return fail("cannot inflate the pixels");
    for (uint32_t y = 0; y < height; ++y) {
        /* Rows are unfiltered in place from the top, so up already holds rebuilt bytes; a, b and c
           are the same channel left, above and above-left, zero past the edge. */
        unsigned char *row = raw + y * (stride + 1) + 1;
        const unsigned char *up = y > 0 ? row - (stride + 1) : NULL;
        for (size_t x = 0; x < stride; ++x) {
            int a = x >= channels ? row[x - channels] : 0, b = up ? up[x] : 0;
            int c = up && x >= channels ? up[x - channels] : 0;
            switch (row[-1]) {
            case 0: break;
            case 1: row[x] = (unsigned char)(row[x] + a); break;
            case 2: row[x] = (unsigned char)(row[x] + b); break;
            case 3: row[x] = (unsigned char)(row[x] + (a + b) / 2); break;
            case 4: row[x] = (unsigned char)(row[x] + paeth(a, b, c)); break;
            default: return fail("unknown row filter");
            }
        }
    }
    /* Bitmap rows are padded to a multiple of 4 bytes: width 5 needs 15, rounded to 16. */
    const uint32_t bmpStride = (width * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = bmpStride * height;
    /* A 14-byte file header and a 40-byte info header; fields left zero mean no compression. */
    unsigned char header[54] = {'B', 'M'};
    le32(header + 2, 54 + pixelBytes);
    le32(header + 10, 54);
    le32(header + 14, 40);
    le32(header + 18, width);
    /* A positive height means rows are stored bottom-up. */
    le32(header + 22, height);
    header[26] = 1;
    header[28] = 24;
    le32(header + 34, pixelBytes);
    unsigned char *bmp = calloc(1, pixelBytes);
    if (!bmp) return fail("out of memory");
    for (uint32_t y = 0; y < height; ++y) {
        const unsigned char *src = raw + y * (stride + 1) + 1;
        unsigned char *dst = bmp + (size_t)(height - 1 - y) * bmpStride; /* bottom-up */
        for (uint32_t x = 0; x < width; ++x, src += channels, dst += 3) {
            const int alpha = channels == 4 ? src[3] : 255;
            for (int ch = 0; ch < 3; ++ch) /* over white; BGR order */
                dst[ch] = (unsigned char)((src[2 - ch] * alpha + 255 * (255 - alpha)) / 255);
        }
    }
    FILE *out = fopen(argv[2], "wb");
    /* fclose is checked too, since buffered bytes are written out there. */
    if (!out || fwrite(header, 1, 54, out) != 54 || fwrite(bmp, 1, pixelBytes, out) != pixelBytes ||
        fclose(out) != 0)
        return fail("cannot write the bitmap");
    return 0;
}
