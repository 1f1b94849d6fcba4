// What a piece of page-writing code writes, as one string: the code is given
// a OutputWriter on an in-memory sink, which is closed afterwards.
#pragma once

#include <memory>
#include <string>

#include "system/output_writer.h"
#include "support/memory_streams.h"

namespace dirlume {

template <class Write>
std::string writtenPage(Write write) {
  SinkRecord record;
  OutputWriter page(std::make_unique<MemorySink>(record));
  write(page);
  page.close();
  return record.bytes;
}

}  // namespace dirlume
