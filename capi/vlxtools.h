/* vlxtools: images, level files and the level codec, byte for byte the tools' results.
 *
 * C99, usable from C and C++ (and from anything that calls C: C#, Python's ctypes, Rust).
 * Every function that can fail returns a vlx_status (VLX_OK, 0, on success) and, when error is not
 * NULL, fills it with the code, a message and, for format errors, the offset of the fault. Results
 * go to a buffer the caller owns or to an object the library allocates, each with its own free
 * function. The library keeps no global state: any function may run in any number of threads at
 * once, on distinct objects or reading the same one. Nothing is printed; the process never stops.
 */
#ifndef VLXTOOLS_H
#define VLXTOOLS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#if defined(VLXTOOLS_BUILDING_DLL)
#define VLX_API __declspec(dllexport)
#elif defined(VLXTOOLS_STATIC)
#define VLX_API
#else
#define VLX_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define VLX_API __attribute__((visibility("default")))
#else
#define VLX_API
#endif

/* The interface's version: grows with every function added; the soname changes only when one goes. */
#define VLX_API_VERSION 1

typedef enum vlx_status {
    VLX_OK = 0,
    VLX_ERROR_ARGUMENT = 1,  /* a value the function does not take (NULL, a level outside 1..9, ...) */
    VLX_ERROR_FORMAT = 2,    /* input bytes that are not what they should be; offset says where */
    VLX_ERROR_LIMIT = 3,     /* the output would pass the caller's limit */
    VLX_ERROR_TOO_LARGE = 4, /* the result does not fit its format (an image of 2 GiB, a level over 65535) */
    VLX_ERROR_MEMORY = 5,    /* memory ran out */
    VLX_ERROR_FILE = 6,      /* a file could not be read */
    VLX_ERROR_BUFFER = 7,    /* the caller's buffer is too small; the size needed is set */
    VLX_ERROR_INTERNAL = 8   /* a fault of the library itself */
} vlx_status;

#define VLX_MESSAGE_SIZE 256

typedef struct vlx_error {
    int code;                        /* a vlx_status */
    int64_t offset;                  /* VLX_ERROR_FORMAT: the offset of the fault in the input; else -1 */
    char message[VLX_MESSAGE_SIZE];  /* UTF-8 or bytes as given, NUL-terminated, cut to fit */
} vlx_error;

/* A block of bytes the library allocated; vlx_bytes_free gives it back (and zeroes the record). */
typedef struct vlx_bytes {
    uint8_t *data;
    size_t size;
} vlx_bytes;

VLX_API void vlx_bytes_free(vlx_bytes *bytes);

/* Bytes the caller owns, read only. */
typedef struct vlx_span {
    const uint8_t *data;
    size_t size;
} vlx_span;

/* A named file: a build list line (vlx_image_build) or a level file's name (vlx_levels_merge). */
typedef struct vlx_file {
    const char *name; /* NUL-terminated */
    const uint8_t *data;
    size_t size;
} vlx_file;

/* "1.0.0": the library's version (a constant string). */
VLX_API const char *vlx_version(void);
/* A constant text for a status: "format error". */
VLX_API const char *vlx_status_text(int status);

/* ---- The codec: the bytes of `apack -LEVEL`. */
#define VLX_LEVEL_FASTEST 1
#define VLX_LEVEL_DEFAULT 6
#define VLX_LEVEL_BEST 9

/* The longest stream vlx_compress writes for an input of this size. */
VLX_API size_t vlx_compress_bound(size_t size);
/* Compresses size bytes at level (1..9) into out, of capacity bytes (vlx_compress_bound(size) is
 * always enough); *out_size gets the stream's length. VLX_ERROR_BUFFER when capacity is short. */
VLX_API int vlx_compress(const uint8_t *data, size_t size, int level, uint8_t *out, size_t capacity,
                         size_t *out_size, vlx_error *error);
/* Decompresses a stream into out; capacity is the limit: a stream that would give more bytes fails
 * with VLX_ERROR_LIMIT, one that is no stream with VLX_ERROR_FORMAT at its offset. */
VLX_API int vlx_decompress(const uint8_t *stream, size_t size, uint8_t *out, size_t capacity, size_t *out_size,
                           vlx_error *error);

/* ---- Images. */
/* Exactly the image vlxbuild writes for a build list of these lines (files[i].name), in this order,
 * naming files of these contents. */
VLX_API int vlx_image_build(const vlx_file *files, size_t count, vlx_bytes *image, vlx_error *error);
/* The image vlxbuild writes when run in directory (NULL: the current one) with this build list
 * (relative to directory unless absolute). The lines vlxbuild skips with "File not found" go to
 * not_found (when not NULL), each followed by a line feed; no line holds one. */
VLX_API int vlx_image_build_list(const char *list_path, const char *directory, vlx_bytes *image,
                                 vlx_bytes *not_found, vlx_error *error);

typedef struct vlx_image vlx_image;

#define VLX_MAGIC_VALID 0
#define VLX_MAGIC_ZERO 1 /* four zero bytes: a build that was cut off */
#define VLX_MAGIC_OTHER 2

typedef struct vlx_image_entry {
    int index;             /* from 1 */
    char name[13];         /* without the filling spaces, NUL-terminated ("TILES.CHR") */
    size_t name_size;      /* the name's bytes (a stored name may hold a zero byte) */
    uint8_t packed_name[12]; /* the 12 bytes as stored */
    int64_t offset;        /* from the image's start, as stored */
    uint32_t stored_size;  /* the length modulo 65536, as stored */
    int64_t length;        /* the length the layout gives; -1 when none fits */
    int ambiguous;         /* 1 when more than one length fits (length is the shortest) */
    int overlaps;          /* 1 when its bytes begin inside an earlier entry's (check's problem) */
    const uint8_t *data;   /* the bytes `vlxinfo extract` takes, inside the image object: the length,
                              else the stored size, cut at the input's end; NULL when there are none */
    size_t size;           /* their count */
} vlx_image_entry;

/* Reads the image at offset in data (the bytes are copied). VLX_ERROR_FORMAT when the header or the
 * directory is not there whole. */
VLX_API int vlx_image_read(const uint8_t *data, size_t size, size_t offset, vlx_image **image, vlx_error *error);
VLX_API void vlx_image_free(vlx_image *image);
/* The image's bytes (from its start to the input's end), inside the object. */
VLX_API const uint8_t *vlx_image_bytes(const vlx_image *image, size_t *size);
VLX_API int vlx_image_magic(const vlx_image *image);
VLX_API size_t vlx_image_entry_count(const vlx_image *image);
/* Fills entry; VLX_ERROR_ARGUMENT for an index past the end. */
VLX_API int vlx_image_entry_at(const vlx_image *image, size_t index, vlx_image_entry *entry, vlx_error *error);

/* The findings of `vlxinfo check` for the image. */
typedef struct vlx_findings vlx_findings;

#define VLX_SEVERITY_PROBLEM 0
#define VLX_SEVERITY_WARNING 1

typedef struct vlx_finding {
    int severity;
    const char *text; /* NUL-terminated, inside the findings object */
    size_t count;     /* more than 1 for a line that counts the rest of a kind */
} vlx_finding;

VLX_API int vlx_image_check(const vlx_image *image, vlx_findings **findings, vlx_error *error);
VLX_API void vlx_findings_free(vlx_findings *findings);
VLX_API size_t vlx_findings_count(const vlx_findings *findings);
VLX_API int vlx_findings_at(const vlx_findings *findings, size_t index, vlx_finding *finding, vlx_error *error);

/* ---- Level files. */
typedef struct vlx_levels vlx_levels;

typedef struct vlx_level {
    int64_t number;       /* from 1 */
    const char *name;     /* the level file's name ("00000001.lev"); "" for a level of a joined file */
    const char *title;    /* NUL-terminated; "" when none */
    size_t title_size;
    size_t rows;
    const uint8_t *data;  /* the level file's bytes, inside the levels object */
    size_t size;
} vlx_level;

/* The level files lvlcarve writes for a pack of these bytes, and the numbers it reports too big. */
VLX_API int vlx_levels_carve(const uint8_t *pack, size_t size, vlx_levels **levels, vlx_error *error);
VLX_API void vlx_levels_free(vlx_levels *levels);
VLX_API size_t vlx_levels_count(const vlx_levels *levels);
VLX_API int vlx_levels_at(const vlx_levels *levels, size_t index, vlx_level *level, vlx_error *error);
VLX_API size_t vlx_levels_too_big_count(const vlx_levels *levels);
/* The index-th number reported too big; -1 for an index past the end. */
VLX_API int64_t vlx_levels_too_big_at(const vlx_levels *levels, size_t index);

/* The joined file lvlmerge's second phase writes for compressed files of these bytes, in this order;
 * VLX_ERROR_TOO_LARGE for one of more than 65535 bytes. */
VLX_API int vlx_levels_join(const vlx_span *compressed, size_t count, vlx_bytes *joined, vlx_error *error);
/* The joined file lvlmerge writes, with our compressor at level, for a directory holding exactly these
 * level files (names matching *.LEV): each compressed, joined in lvlmerge's name order. */
VLX_API int vlx_levels_merge(const vlx_file *level_files, size_t count, int level, vlx_bytes *joined,
                             vlx_error *error);

typedef struct vlx_joined vlx_joined;

typedef struct vlx_joined_entry {
    int index;            /* from 1 */
    int64_t at;           /* the place of its size word in the file */
    const uint8_t *data;  /* the compressed bytes, inside the joined object */
    size_t size;
} vlx_joined_entry;

/* Reads a joined file (the bytes are copied): VLX_ERROR_FORMAT, at the place it ends, for bytes that
 * are not a whole one. */
VLX_API int vlx_joined_read(const uint8_t *data, size_t size, vlx_joined **joined, vlx_error *error);
VLX_API void vlx_joined_free(vlx_joined *joined);
VLX_API size_t vlx_joined_count(const vlx_joined *joined);
VLX_API int vlx_joined_entry_at(const vlx_joined *joined, size_t index, vlx_joined_entry *entry, vlx_error *error);
/* The index-th entry decoded, as a levels object holding that one level (number index + 1, name ""):
 * VLX_ERROR_FORMAT, at the stream's offset in the file, for an entry that is no stream or unpacks to
 * more than a level file holds (4884 bytes, as in `vlxinfo levels`). Memory for one level at a time. */
VLX_API int vlx_joined_level_at(const vlx_joined *joined, size_t index, vlx_levels **level, vlx_error *error);
/* Every entry decoded at once, as levels numbered from 1, failing as vlx_joined_level_at does on the
 * first bad entry. It holds up to 4884 bytes a level, and an entry may take as few as 9 bytes of the
 * file: for a file from elsewhere, vlx_joined_level_at keeps memory within one level. */
VLX_API int vlx_joined_levels(const vlx_joined *joined, vlx_levels **levels, vlx_error *error);

#ifdef __cplusplus
}
#endif

#endif /* VLXTOOLS_H */
