// Reads the IGES files kept by the test suite (KW_IGES_KEEP) with an
// independent IGES reader, Open CASCADE's, and checks each against the
// manifest written beside it (tests/support/iges_keep.h): no failure in
// the reader's load checks (header fields and entities), the number of
// entities of types 110, 126 and 128, and, after the transfer to shapes,
// the end points of every line and points of every curve and surface at
// the parameters where the library evaluated them. The reader turns the
// declared inches into millimetres (coordinates are divided by 25.4 before
// comparing) and may split a B-spline into pieces, each over its part of
// the parameter range. A manifest with the line "loadonly" asks for the
// load checks and the entity counts only (geometry far below the reader's
// resolution, which it cannot turn into shapes).
//
// Usage: iges_check <directory>. Exit status 0 when every file passes and
// at least one was found.
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESData_IGESEntity.hxx>
#include <IGESData_IGESModel.hxx>
#include <Interface_Check.hxx>
#include <Interface_CheckIterator.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <XSControl_WorkSession.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kInch = 25.4;         // millimetres per inch
constexpr double kPlainTol = 1e-9;     // relative to the largest coordinate
constexpr double kRationalTol = 1e-9;  // weights carry 17 significant digits

struct Sample {
    double u = 0, v = 0;  // v only for surfaces
    double x = 0, y = 0, z = 0;
};

struct Item {
    int type = 0;  // 110, 126 or 128
    bool rational = false;
    std::vector<Sample> samples;  // lines: the two end points
};

struct Manifest {
    long counts[3] = {0, 0, 0};
    std::vector<Item> items[3];  // lines, curves, surfaces, each in file order
    bool load_only = false;      // geometry below the reader's resolution
};

// Reads a number of the manifest; values below the normal range (which
// the stream's own extraction refuses) are read as the C library gives them.
struct Number {
    double *value;
};
std::istream &operator>>(std::istream &in, Number &&n) {
    std::string text;
    if (!(in >> text)) return in;
    char *end = nullptr;
    *n.value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0') in.setstate(std::ios::failbit);
    return in;
}
Number num(double &v) { return Number{&v}; }

int slot(int type) { return type == 110 ? 0 : type == 126 ? 1 : type == 128 ? 2 : -1; }

bool read_manifest(const std::string &path, Manifest &m, std::string &fault) {
    std::ifstream in(path);
    if (!in) {
        fault = "no manifest " + path;
        return false;
    }
    std::string word;
    if (!(in >> word >> m.counts[0] >> m.counts[1] >> m.counts[2]) || word != "counts") {
        fault = "manifest without counts";
        return false;
    }
    while (in >> word) {
        if (word == "loadonly") {
            m.load_only = true;
            continue;
        }
        Item item;
        if (word == "line") {
            item.type = 110;
            Sample a, b;
            if (!(in >> num(a.x) >> num(a.y) >> num(a.z) >> num(b.x) >> num(b.y) >> num(b.z)))
                break;
            item.samples = {a, b};
        } else if (word == "curve" || word == "surface") {
            item.type = word == "curve" ? 126 : 128;
            int rational = 0;
            size_t k = 0;
            if (!(in >> rational >> k)) break;
            item.rational = rational != 0;
            for (size_t i = 0; i < k; ++i) {
                Sample s;
                if (item.type == 126
                        ? !(in >> num(s.u) >> num(s.x) >> num(s.y) >> num(s.z))
                        : !(in >> num(s.u) >> num(s.v) >> num(s.x) >> num(s.y) >> num(s.z))) {
                    fault = "manifest cut short";
                    return false;
                }
                item.samples.push_back(s);
            }
        } else {
            fault = "manifest item " + word;
            return false;
        }
        m.items[slot(item.type)].push_back(item);
    }
    if (!in.eof()) {
        fault = "unreadable manifest";
        return false;
    }
    for (int k = 0; k < 3; ++k)
        if (static_cast<long>(m.items[k].size()) != m.counts[k]) {
            fault = "manifest counts disagree with its items";
            return false;
        }
    return true;
}

// The comparison tolerance of an item: relative to its largest coordinate.
double tolerance(const Item &item) {
    double largest = 0.0;
    for (const Sample &s : item.samples)
        largest = std::max({largest, std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return (item.rational ? kRationalTol : kPlainTol) * std::max(largest, 1e-3);
}

double gap(const gp_Pnt &read, const Sample &s) {
    const double dx = read.X() / kInch - s.x, dy = read.Y() / kInch - s.y,
                 dz = read.Z() / kInch - s.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool within(double t, double a, double b) {
    const double slack = 1e-12 * (1.0 + std::fabs(a) + std::fabs(b));
    return t >= a - slack && t <= b + slack;
}

std::string number(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", x);
    return text;
}

std::string describe(const Sample &s) {
    std::ostringstream out;
    out.precision(17);
    out << "(" << s.x << ", " << s.y << ", " << s.z << ")";
    return out.str();
}

// Compares the shape of one transferred entity with its manifest item;
// faults are appended to `faults`.
void compare(const TopoDS_Shape &shape, const Item &item, const std::string &what,
             std::vector<std::string> &faults) {
    const double tol = tolerance(item);
    if (item.type == 110 || item.type == 126) {
        std::vector<std::pair<Handle(Geom_Curve), std::pair<double, double>>> pieces;
        for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next()) {
            double a = 0, b = 0;
            Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(e.Current()), a, b);
            if (!c.IsNull()) pieces.push_back({c, {a, b}});
        }
        if (pieces.empty()) {
            faults.push_back(what + ": no curve after the transfer");
            return;
        }
        if (item.type == 110) {
            const auto &[c, range] = pieces.front();
            const double d0 = gap(c->Value(range.first), item.samples[0]);
            const double d1 = gap(c->Value(range.second), item.samples[1]);
            if (pieces.size() != 1 || !(d0 <= tol) || !(d1 <= tol))
                faults.push_back(what + ": line ends off by " + number(d0) + ", " + number(d1) +
                                 " from " + describe(item.samples[0]) + " " +
                                 describe(item.samples[1]));
            return;
        }
        for (const Sample &s : item.samples) {
            double best = -1.0;
            for (const auto &[c, range] : pieces)
                if (within(s.u, range.first, range.second)) {
                    const double t = std::clamp(s.u, range.first, range.second);
                    const double d = gap(c->Value(t), s);
                    if (best < 0.0 || d < best) best = d;
                }
            if (!(best >= 0.0 && best <= tol))
                faults.push_back(
                    what + ": at t = " + number(s.u) +
                    (best < 0.0 ? " no piece covers the parameter" : " off by " + number(best)));
        }
        return;
    }
    std::vector<std::pair<Handle(Geom_Surface), std::vector<double>>> pieces;
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
        const TopoDS_Face &face = TopoDS::Face(e.Current());
        Handle(Geom_Surface) S = BRep_Tool::Surface(face);
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        if (!S.IsNull()) pieces.push_back({S, {u0, u1, v0, v1}});
    }
    if (pieces.empty()) {
        faults.push_back(what + ": no surface after the transfer");
        return;
    }
    for (const Sample &s : item.samples) {
        double best = -1.0;
        for (const auto &[S, box] : pieces)
            if (within(s.u, box[0], box[1]) && within(s.v, box[2], box[3])) {
                const double d = gap(
                    S->Value(std::clamp(s.u, box[0], box[1]), std::clamp(s.v, box[2], box[3])), s);
                if (best < 0.0 || d < best) best = d;
            }
        if (!(best >= 0.0 && best <= tol))
            faults.push_back(
                what + ": at (u, v) = (" + number(s.u) + ", " + number(s.v) + ")" +
                (best < 0.0 ? " no piece covers the parameters" : " off by " + number(best)));
    }
}

std::vector<std::string> check_file(const std::string &igs, const std::string &txt) {
    std::vector<std::string> faults;
    Manifest m;
    std::string fault;
    if (!read_manifest(txt, m, fault)) return {fault};
    IGESControl_Reader reader;
    if (reader.ReadFile(igs.c_str()) != IFSelect_RetDone) return {"the reader refuses the file"};
    Handle(IGESData_IGESModel) model = reader.IGESModel();
    if (model.IsNull()) return {"no model"};
    // Failures the reader found while loading: a Global parameter or an
    // entity field it could not take (number 0 is the file's header).
    const Interface_CheckIterator checks = reader.WS()->ModelCheckList();
    for (checks.Start(); checks.More(); checks.Next()) {
        const Handle(Interface_Check) &check = checks.Value();
        for (int i = 1; i <= check->NbFails(); ++i)
            faults.push_back("load failure at " + std::to_string(checks.Number()) + ": " +
                             check->CFail(i));
    }
    std::vector<int> entities[3];
    for (int i = 1; i <= model->NbEntities(); ++i) {
        const int k = slot(model->Entity(i)->TypeNumber());
        if (k >= 0) entities[k].push_back(i);
    }
    const int types[3] = {110, 126, 128};
    for (int k = 0; k < 3; ++k)
        if (static_cast<long>(entities[k].size()) != m.counts[k]) {
            faults.push_back("type " + std::to_string(types[k]) + ": " +
                             std::to_string(entities[k].size()) + " entities read, " +
                             std::to_string(m.counts[k]) + " written");
            return faults;
        }
    // Geometry far below the reader's own resolution (1e-7 mm) makes no
    // shapes there: such files are checked as loaded only.
    if (m.load_only) return faults;
    for (int k = 0; k < 3; ++k)
        for (size_t j = 0; j < entities[k].size(); ++j) {
            const std::string what =
                "type " + std::to_string(types[k]) + " #" + std::to_string(j + 1);
            reader.ClearShapes();
            if (!reader.TransferOne(entities[k][j]) || reader.NbShapes() < 1) {
                faults.push_back(what + ": not transferred");
                continue;
            }
            compare(reader.Shape(reader.NbShapes()), m.items[k][j], what, faults);
        }
    return faults;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory of kept IGES files>\n", argv[0]);
        return 2;
    }
    // Only failures of the reader itself are of interest here.
    for (Message_SequenceOfPrinters::Iterator p(Message::DefaultMessenger()->Printers()); p.More();
         p.Next())
        p.Value()->SetTraceLevel(Message_Fail);

    std::vector<std::string> files;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(argv[1], error))
        if (entry.path().extension() == ".igs") files.push_back(entry.path().string());
    if (error) {
        std::fprintf(stderr, "iges_check: cannot read %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "iges_check: no IGES files in %s\n", argv[1]);
        return 1;
    }
    long failed = 0;
    for (const std::string &igs : files) {
        const std::string txt = igs.substr(0, igs.size() - 4) + ".txt";
        const std::vector<std::string> faults = check_file(igs, txt);
        const std::string name = std::filesystem::path(igs).filename().string();
        if (faults.empty()) {
            std::printf("ok   %s\n", name.c_str());
            continue;
        }
        ++failed;
        std::printf("FAIL %s\n", name.c_str());
        for (const std::string &f : faults) std::printf("     %s\n", f.c_str());
    }
    std::printf("%zu files read, %ld failed\n", files.size(), failed);
    return failed == 0 ? 0 : 1;
}
