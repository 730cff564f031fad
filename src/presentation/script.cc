#include "presentation/script.h"

#include "pictures/picture_array.h"

namespace kn::presentation {

void LoadPicture(const Script& script, std::string_view file, errors::CallSite where) {
  if (script.observer != nullptr) script.observer->OnLoadStart(file);
  script.pictures.SetLoadSegment(pictures::kDataSegment);
  script.pictures.LoadImageFile(file, pictures::SlotFor(file).offset, pictures::kOffsetGiven,
                                where);
  if (script.observer != nullptr) script.observer->OnLoadEnd(file);
}

}  // namespace kn::presentation
