// A small reader of IGES files for the tests: it checks the fixed layout of
// every record (80 columns, section letters in order, sequence numbers,
// the directory pointers of the parameter records, each entity's line
// count against its records, the Terminate counts, every Global and
// Parameter Data record ending on a delimiter, so that no parameter is
// split across records, and only printable ASCII) and hands back the
// entities with their directory fields and parameter values.
#ifndef KNOTWORK_TESTS_SUPPORT_IGES_READER_H
#define KNOTWORK_TESTS_SUPPORT_IGES_READER_H

#include <cstdlib>
#include <string>
#include <vector>

namespace kwtest {

struct IgesEntity {
    long type = 0;
    long pointer = 0;   // first P record
    long colour = 0;
    long lines = 0;     // parameter line count
    long subscript = 0;
    std::vector<std::string> records;  // the P records (80 columns)
    std::vector<std::string> params;   // parameter values, blanks removed
};

struct IgesFile {
    std::vector<std::string> start, global, directory, parameter;
    std::string terminate;
    std::vector<IgesEntity> entities;
    std::vector<std::string> faults;  // empty for a valid file
};

inline long field(const std::string &record, int first_column, int width) {
    return std::strtol(record.substr(first_column - 1, width).c_str(), nullptr, 10);
}

inline IgesFile read_iges(const std::string &text) {
    IgesFile f;
    const std::string order = "SGDPT";
    size_t section = 0, at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            f.faults.push_back("last record without newline");
            break;
        }
        const std::string r = text.substr(at, end - at);
        at = end + 1;
        if (r.size() != 80) {
            f.faults.push_back("record of " + std::to_string(r.size()) + " columns: " + r);
            continue;
        }
        const size_t s = order.find(r[72]);
        if (s == std::string::npos || s < section) {
            f.faults.push_back("section letter out of order: " + r);
            continue;
        }
        section = s;
        for (char c : r)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) {
                f.faults.push_back("byte outside printable ASCII: " + r);
                break;
            }
        if (s == 1 || s == 3) {
            // The data columns (72 of a G record, 64 of a P record) end on
            // the delimiter of their last parameter.
            const std::string data = r.substr(0, s == 1 ? 72 : 64);
            const size_t last = data.find_last_not_of(' ');
            if (last == std::string::npos || (data[last] != ',' && data[last] != ';'))
                f.faults.push_back("record not ended by a delimiter: " + r);
        }
        std::vector<std::string> *list[] = {&f.start, &f.global, &f.directory, &f.parameter};
        if (s == 4) {
            f.terminate = r;
            continue;
        }
        list[s]->push_back(r);
        if (field(r, 74, 7) != static_cast<long>(list[s]->size()))
            f.faults.push_back("sequence number: " + r);
    }
    if (f.directory.size() % 2) f.faults.push_back("odd directory");
    long next_pointer = 1;
    for (size_t k = 0; k + 1 < f.directory.size(); k += 2) {
        const std::string &a = f.directory[k], &b = f.directory[k + 1];
        IgesEntity e;
        e.type = field(a, 1, 8);
        e.pointer = field(a, 9, 8);
        e.colour = field(b, 17, 8);
        e.lines = field(b, 25, 8);
        e.subscript = field(b, 73 - 8, 8);
        if (field(b, 1, 8) != e.type) f.faults.push_back("second D record type: " + b);
        if (e.pointer != next_pointer) f.faults.push_back("parameter pointer: " + a);
        next_pointer = e.pointer + e.lines;
        std::string data;
        for (long i = 0; i < e.lines; ++i) {
            const size_t p = static_cast<size_t>(e.pointer - 1 + i);
            if (p >= f.parameter.size()) {
                f.faults.push_back("entity runs past the P section");
                break;
            }
            const std::string &r = f.parameter[p];
            if (r[64] != ' ') f.faults.push_back("column 65 not blank: " + r);
            if (field(r, 66, 7) != static_cast<long>(k + 1))
                f.faults.push_back("directory pointer " + std::to_string(field(r, 66, 7)) +
                                   " for entity at D " + std::to_string(k + 1));
            e.records.push_back(r);
            data += r.substr(0, 64);
        }
        // Parameters: split at ',' and the final ';', blanks dropped.
        std::string value;
        bool ended = false;
        for (char c : data) {
            if (ended) {
                if (c != ' ') f.faults.push_back("text after ';'");
                continue;
            }
            if (c == ',' || c == ';') {
                e.params.push_back(value);
                value.clear();
                ended = c == ';';
            } else if (c != ' ') {
                value += c;
            }
        }
        if (!ended) f.faults.push_back("entity without ';'");
        if (!e.params.empty() && std::strtol(e.params[0].c_str(), nullptr, 10) != e.type)
            f.faults.push_back("first parameter is not the type");
        f.entities.push_back(e);
    }
    if (next_pointer != static_cast<long>(f.parameter.size()) + 1)
        f.faults.push_back("P records not all owned by entities");
    const std::string &t = f.terminate;
    if (t.size() != 80 || t[0] != 'S' || t[8] != 'G' || t[16] != 'D' || t[24] != 'P' ||
        field(t, 2, 7) != static_cast<long>(f.start.size()) ||
        field(t, 10, 7) != static_cast<long>(f.global.size()) ||
        field(t, 18, 7) != static_cast<long>(f.directory.size()) ||
        field(t, 26, 7) != static_cast<long>(f.parameter.size()) || field(t, 74, 7) != 1)
        f.faults.push_back("terminate record: " + t);
    return f;
}

inline double param(const IgesEntity &e, size_t i) { return std::strtod(e.params.at(i).c_str(), nullptr); }

}  // namespace kwtest

#endif
