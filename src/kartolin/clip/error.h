// The errors of the clip utility. Each is raised where the problem is found
// and reported once, as one line, by the command line. (A file or folder
// that cannot be read or written is a files::FileError.)
#pragma once

#include <stdexcept>
#include <string>

namespace kn::kartolin {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of a PNG, PCX or BSAVE file are damaged or of a kind not read.
class FormatError : public Error {
 public:
  using Error::Error;
};

// The picture asked for cannot be made: a rectangle outside the image, a
// colour that is not on the page, a size no picture array can hold.
class ClipError : public Error {
 public:
  using Error::Error;
};

}  // namespace kn::kartolin
