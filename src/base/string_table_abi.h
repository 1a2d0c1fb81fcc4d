/* The C interface between the program and a language library.
 *
 * A language library (named in "tavo_resource.ini") exports one function,
 * pelvano_string_table, returning its tables. The layout is kept stable: new fields only
 * ever go behind the existing ones, with a new abiVersion. The tables live as long as the
 * library stays loaded; texts are NUL-terminated UTF-16 and `length` counts their units. */
#ifndef PELVANO_FRAME_STRING_TABLE_ABI_H
#define PELVANO_FRAME_STRING_TABLE_ABI_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define PELVANO_STRING_TABLE_ABI 1
#define PELVANO_STRING_TABLE_SYMBOL "pelvano_string_table"

/* One string-table entry: message `id`. */
typedef struct PelvanoMessage {
    int32_t id;
    uint32_t length;
    const char16_t* text;
} PelvanoMessage;

/* One user-interface text by key ("cmd.40029", "dlg.135.title", ...). */
typedef struct PelvanoUiText {
    const char* key;
    uint32_t length;
    const char16_t* text;
} PelvanoUiText;

typedef struct PelvanoStringTable {
    uint32_t abiVersion; /* PELVANO_STRING_TABLE_ABI */
    const char* language; /* "ja", "en", ... */
    const PelvanoMessage* messages;
    uint32_t messageCount;
    const PelvanoUiText* uiTexts;
    uint32_t uiTextCount;
} PelvanoStringTable;

typedef const PelvanoStringTable* (*PelvanoStringTableFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
