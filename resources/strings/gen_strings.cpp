// Turns a string table (KEY TAB TEXT lines, UTF-8, see ja.tsv) into C++ source holding the
// tables of base/string_table_abi.h. Runs at build time; any malformed line stops the
// build with its file name and line number.
//
// Usage: pelvano_strings_gen INPUT.tsv OUTPUT.cpp LANGUAGE FUNCTION EXPORT(0|1)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::u32string text;
    int line = 0;
};

class Failure {
public:
    Failure(std::string file, int line, std::string what)
        : message_(file + ":" + std::to_string(line) + ": " + what) {}
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

// Decodes strict UTF-8; overlong forms, surrogates and stray bytes are refused.
bool DecodeUtf8(const std::string& in, std::u32string& out) {
    out.clear();
    for (size_t i = 0; i < in.size();) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        int extra = c < 0x80           ? 0
                    : (c >> 5) == 0x6  ? 1
                    : (c >> 4) == 0xE  ? 2
                    : (c >> 3) == 0x1E ? 3
                                       : -1;
        if (extra < 0 || in.size() - i < static_cast<size_t>(extra) + 1) return false;
        char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(in[i + k]);
            if ((d >> 6) != 0x2) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        out.push_back(cp);
        i += extra + 1;
    }
    return true;
}

std::u32string Unescape(const std::u32string& raw, const std::string& file, int line) {
    std::u32string text;
    for (size_t i = 0; i < raw.size(); ++i) {
        char32_t c = raw[i];
        if (c < 0x20 || c == 0x7F) throw Failure(file, line, "control character in text");
        if (c != U'\\') {
            text.push_back(c);
            continue;
        }
        if (++i == raw.size()) throw Failure(file, line, "text ends in a lone backslash");
        switch (raw[i]) {
            case U'r':
                text.push_back(U'\r');
                break;
            case U'n':
                text.push_back(U'\n');
                break;
            case U't':
                text.push_back(U'\t');
                break;
            case U's':
                text.push_back(U' ');
                break;
            case U'\\':
                text.push_back(U'\\');
                break;
            default:
                throw Failure(file, line, "unknown escape (use \\r \\n \\t \\s \\\\)");
        }
    }
    return text;
}

bool ValidUiKey(const std::string& key) {
    if (key.empty() || key.front() == '.' || key.back() == '.') return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    });
}

bool AllDigits(const std::string& key) {
    return !key.empty() && key.size() <= 9 &&
           std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void Read(const std::string& file, std::map<int, Entry>& messages,
          std::map<std::string, Entry>& uiTexts) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Failure(file, 0, "cannot open");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos) throw Failure(file, number, "no TAB after the key");
        std::string key = line.substr(0, tab);
        std::u32string raw;
        if (!DecodeUtf8(line.substr(tab + 1), raw)) throw Failure(file, number, "not UTF-8");
        if (!raw.empty() && (raw.front() == U' ' || raw.back() == U' '))
            throw Failure(file, number, "leading or trailing blank (write \\s)");
        Entry entry{Unescape(raw, file, number), number};
        if (entry.text.empty()) throw Failure(file, number, "empty text");
        bool fresh;
        if (AllDigits(key))
            fresh = messages.emplace(std::stoi(key), entry).second;
        else if (ValidUiKey(key))
            fresh = uiTexts.emplace(key, entry).second;
        else
            throw Failure(file, number, "bad key '" + key + "'");
        if (!fresh) throw Failure(file, number, "duplicate key '" + key + "'");
    }
}

// A u"" literal with every character outside printable ASCII as an escape, so the
// generated file does not depend on the compiler's source character set.
std::string Literal(const std::u32string& text, uint32_t& units) {
    std::string out = "u\"";
    units = 0;
    char buffer[16];
    for (char32_t c : text) {
        units += c > 0xFFFF ? 2 : 1;
        if (c == U'"' || c == U'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == U'\r') {
            out += "\\r";
        } else if (c == U'\n') {
            out += "\\n";
        } else if (c == U'\t') {
            out += "\\t";
        } else if (c == U'?') {
            out += "\\?";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c <= 0xFFFF) {
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
            out += buffer;
        } else {
            std::snprintf(buffer, sizeof buffer, "\\U%08X", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out + "\"";
}

std::string Generate(const std::string& input, const std::string& language,
                     const std::string& function, bool exported,
                     const std::map<int, Entry>& messages,
                     const std::map<std::string, Entry>& uiTexts) {
    std::ostringstream out;
    uint32_t units = 0;
    std::string name = input.substr(input.find_last_of("/\\") + 1);
    out << "// Generated from " << name << " by pelvano_strings_gen; do not edit.\n"
        << "#include \"base/string_table_abi.h\"\n\nnamespace {\n\n";
    if (!messages.empty()) {
        out << "const PelvanoMessage kMessages[] = {\n";
        for (const auto& [id, entry] : messages) {
            std::string literal = Literal(entry.text, units);
            out << "    {" << id << ", " << units << ", " << literal << "},\n";
        }
        out << "};\n\n";
    }
    if (!uiTexts.empty()) {
        out << "const PelvanoUiText kUiTexts[] = {\n";
        for (const auto& [key, entry] : uiTexts) {
            std::string literal = Literal(entry.text, units);
            out << "    {\"" << key << "\", " << units << ", " << literal << "},\n";
        }
        out << "};\n\n";
    }
    out << "const PelvanoStringTable kTable = {PELVANO_STRING_TABLE_ABI, \"" << language << "\", "
        << (messages.empty() ? "nullptr" : "kMessages") << ", " << messages.size() << ", "
        << (uiTexts.empty() ? "nullptr" : "kUiTexts") << ", " << uiTexts.size() << "};\n\n"
        << "}  // namespace\n\n"
        << "extern \"C\" " << (exported ? "__attribute__((visibility(\"default\"))) " : "")
        << "const PelvanoStringTable* " << function << "(void);\n"
        << "extern \"C\" const PelvanoStringTable* " << function << "(void) { return &kTable; }\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: pelvano_strings_gen INPUT.tsv OUTPUT.cpp LANGUAGE FUNCTION EXPORT\n";
        return 2;
    }
    std::map<int, Entry> messages;
    std::map<std::string, Entry> uiTexts;
    try {
        Read(argv[1], messages, uiTexts);
    } catch (const Failure& failure) {
        std::cerr << failure.message() << "\n";
        return 1;
    }
    std::string text =
        Generate(argv[1], argv[3], argv[4], std::string(argv[5]) == "1", messages, uiTexts);
    std::string output = argv[2];
    std::string temp = output + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::cerr << output << ": cannot write\n";
            return 1;
        }
    }
    if (std::rename(temp.c_str(), output.c_str()) != 0) {
        std::cerr << output << ": cannot replace\n";
        return 1;
    }
    return 0;
}
