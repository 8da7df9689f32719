/* A tour of the vlxtools C library, all in memory: a level compressed and decompressed, a level
 * pack carved and its levels joined, an image built from two files and read back.
 *
 *   cc -std=c99 -Wall -Werror vlxtools_example.c $(pkg-config --cflags --libs vlxtools) -o vlxtools_example
 *   ./vlxtools_example          (ends 0 when every step gave what it should)
 *   ./vlxtools_example IMAGE    (lists the entries of an image file instead)
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vlxtools.h>

static int failed(const char *step, int status, const vlx_error *error) {
    fprintf(stderr, "vlxtools_example: %s: %s: %s", step, vlx_status_text(status), error->message);
    if (error->offset >= 0) fprintf(stderr, " (at byte %lld)", (long long)error->offset);
    fprintf(stderr, "\n");
    return 1;
}

static int wrong(const char *what) {
    fprintf(stderr, "vlxtools_example: %s\n", what);
    return 1;
}

static int list_image(const char *path) {
    FILE *file = fopen(path, "rb");
    if (file == NULL) return wrong("cannot open the image");
    size_t capacity = 1 << 16, size = 0;
    uint8_t *bytes = malloc(capacity);
    size_t got;
    while (bytes != NULL && (got = fread(bytes + size, 1, capacity - size, file)) > 0) {
        size += got;
        if (size == capacity) {
            uint8_t *grown = realloc(bytes, capacity *= 2);
            if (grown == NULL) free(bytes);
            bytes = grown;
        }
    }
    int read_failed = ferror(file);
    fclose(file);
    if (bytes == NULL || read_failed) {
        free(bytes);
        return wrong("cannot read the image");
    }
    vlx_error error;
    vlx_image *image = NULL;
    int status = vlx_image_read(bytes, size, 0, &image, &error);
    free(bytes);
    if (status != VLX_OK) return failed(path, status, &error);
    for (size_t i = 0; i < vlx_image_entry_count(image); ++i) {
        vlx_image_entry entry;
        if (vlx_image_entry_at(image, i, &entry, &error) == VLX_OK) {
            printf("%-12s %10lld %10lld\n", entry.name, (long long)entry.offset, (long long)entry.length);
        }
    }
    vlx_image_free(image);
    return 0;
}

int main(int argc, char **argv) {
    if (argc > 1) return list_image(argv[1]);
    vlx_error error;
    int status;

    /* A level compressed at the best level, then decompressed with a limit of its own size. */
    static const char level[] = "; The Yard\r\n#####\r\n#@$.#\r\n#####\r\n";
    size_t level_size = sizeof level - 1;
    size_t bound = vlx_compress_bound(level_size);
    uint8_t *stream = malloc(bound);
    uint8_t *back = malloc(level_size);
    if (stream == NULL || back == NULL) return wrong("out of memory");
    size_t stream_size = 0, back_size = 0;
    status = vlx_compress((const uint8_t *)level, level_size, VLX_LEVEL_BEST, stream, bound, &stream_size, &error);
    if (status != VLX_OK) return failed("compress", status, &error);
    status = vlx_decompress(stream, stream_size, back, level_size, &back_size, &error);
    if (status != VLX_OK) return failed("decompress", status, &error);
    if (back_size != level_size || memcmp(back, level, level_size) != 0) return wrong("the level came back changed");
    /* One byte less than the level is past the limit. */
    if (vlx_decompress(stream, stream_size, back, level_size - 1, &back_size, &error) != VLX_ERROR_LIMIT) {
        return wrong("a stream past the limit was not refused");
    }

    /* A pack of two levels carved into level files, and the files merged into one joined file. */
    static const char pack[] = "; First\r\n###\r\n#@#\r\n###\r\n\r\n; Second\r\n####\r\n#$.#\r\n####\r\n";
    vlx_levels *levels = NULL;
    status = vlx_levels_carve((const uint8_t *)pack, sizeof pack - 1, &levels, &error);
    if (status != VLX_OK) return failed("carve", status, &error);
    size_t count = vlx_levels_count(levels);
    if (count != 2) return wrong("the pack did not give two levels");
    vlx_file level_files[2];
    for (size_t i = 0; i < count; ++i) {
        vlx_level carved;
        status = vlx_levels_at(levels, i, &carved, &error);
        if (status != VLX_OK) return failed("level", status, &error);
        level_files[i].name = carved.name;
        level_files[i].data = carved.data;
        level_files[i].size = carved.size;
    }
    if (strcmp(level_files[1].name, "00000002.lev") != 0) return wrong("the second level file is misnamed");
    vlx_bytes joined;
    status = vlx_levels_merge(level_files, count, VLX_LEVEL_DEFAULT, &joined, &error);
    if (status != VLX_OK) return failed("merge", status, &error);
    vlx_joined *reader = NULL;
    status = vlx_joined_read(joined.data, joined.size, &reader, &error);
    if (status != VLX_OK) return failed("read the joined file", status, &error);
    /* One level decoded at a time: memory for one level, whatever the file holds. */
    vlx_levels *decoded = NULL;
    status = vlx_joined_level_at(reader, 1, &decoded, &error);
    if (status != VLX_OK) return failed("decode the joined file", status, &error);
    vlx_level second;
    status = vlx_levels_at(decoded, 0, &second, &error);
    if (status != VLX_OK) return failed("decoded level", status, &error);
    if (strcmp(second.title, "Second") != 0 || second.rows != 3) return wrong("the second level lost its title or rows");
    vlx_levels_free(decoded);
    vlx_joined_free(reader);

    /* An image of the joined file and a text, read back entry by entry. */
    static const char credits[] = "Made with vlxtools.\r\n";
    vlx_file files[2] = {
        {"levels\\LEVELS.TSR", joined.data, joined.size},
        {"text\\Credits.txt", (const uint8_t *)credits, sizeof credits - 1},
    };
    vlx_bytes image_bytes;
    status = vlx_image_build(files, 2, &image_bytes, &error);
    if (status != VLX_OK) return failed("build", status, &error);
    vlx_image *image = NULL;
    status = vlx_image_read(image_bytes.data, image_bytes.size, 0, &image, &error);
    if (status != VLX_OK) return failed("read the image", status, &error);
    vlx_image_entry entry;
    /* The directory is in name order: CREDITS.TXT before LEVELS.TSR. */
    status = vlx_image_entry_at(image, 0, &entry, &error);
    if (status != VLX_OK) return failed("entry", status, &error);
    if (strcmp(entry.name, "CREDITS.TXT") != 0 || entry.size != sizeof credits - 1 ||
        memcmp(entry.data, credits, entry.size) != 0) {
        return wrong("the image's first entry is not the credits");
    }
    vlx_findings *findings = NULL;
    status = vlx_image_check(image, &findings, &error);
    if (status != VLX_OK) return failed("check", status, &error);
    if (vlx_findings_count(findings) != 0) return wrong("the image built has findings");
    vlx_findings_free(findings);
    vlx_image_free(image);
    vlx_bytes_free(&image_bytes);
    vlx_bytes_free(&joined);
    vlx_levels_free(levels);
    free(stream);
    free(back);
    printf("vlxtools %s: compressed, decompressed, carved, merged, built and read back\n", vlx_version());
    return 0;
}
