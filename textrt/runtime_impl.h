// The parts of a Runtime that its header keeps out of sight.
#pragma once

#include <cstdint>
#include <memory>

#include "textrt/numbered_files.h"
#include "textrt/presenter.h"
#include "textrt/runtime.h"

namespace textrt {

struct Runtime::Impl {
  explicit Impl(EnvLookup environment) : files(std::move(environment)) {}

  NumberedFiles files;
  std::unique_ptr<ScreenPresenter> presenter;
  uint32_t lines_read = 0;
};

}  // namespace textrt
