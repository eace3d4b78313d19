// The parts of a Runtime that its header keeps out of sight.
#pragma once

#include <cstdint>
#include <memory>

#include "textrt/numbered_files.h"
#include "textrt/presenter.h"
#include "textrt/runtime.h"

namespace textrt {

struct Runtime::Impl {
  Impl(EnvLookup environment, Host& host)
      : files(std::move(environment), host),
        maker(host, [this](const std::string& path) { return files.is_run_file(path); }) {}

  NumberedFiles files;
  FileMaker maker;  // keeps the run's own files from every output it puts in place
  std::unique_ptr<ScreenPresenter> presenter;
  uint32_t lines_read = 0;
};

}  // namespace textrt
