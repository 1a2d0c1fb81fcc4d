// The program's own resources: the Japanese table generated from resources/strings/ja.tsv.
#include "base/resources.h"
#include "base/string_table.h"

extern "C" const PelvanoStringTable* pelvano_builtin_string_table(void);

namespace pelvano {

std::unique_ptr<ResourceModule> BuiltInResources() {
    return std::make_unique<StringTableModule>(*pelvano_builtin_string_table());
}

}  // namespace pelvano
