// The one record writer behind the IGES file writers: a job lists the
// lines, curves and surfaces of a file with their colours, and write_iges
// checks it and writes the whole file.
#ifndef KNOTWORK_EXCHANGE_IGES_WRITER_H
#define KNOTWORK_EXCHANGE_IGES_WRITER_H

#include "core/internal.h"

namespace knotwork::detail {

struct IgesJob {
    const char *name;        // reporting name
    const char *start_text;  // the text of the first Start record
    const char *product;     // product identification, 8 characters
    double tol;              // minimum resolution and straightness tolerance
    Point **lines;           // nl+1 pointers, each to a start and an end point
    long nl;                 // highest line index, < 0 for none
    const long *line_colours;
    Curve **curves;
    long nc;
    const long *curve_colours;  // null: the colours cycle 2, 3, ..., 7, 0, 1
    Surface **surfaces;
    long ns;
    const long *surface_colours;  // null: the colours cycle as for curves
};

// Writes the file; 0, or 1 with the error set (14 for data that cannot be
// written, 18 for a path that cannot be opened, or the error of a box).
// Nothing is created unless every check passed.
short write_iges(const IgesJob &job, const char *path);

}  // namespace knotwork::detail

#endif
