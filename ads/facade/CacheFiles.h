#pragma once
// The library's face, part "cache files": the framework's cache files as tools read and
// write them (FileManager in the data folder, CacheFile and the cache codecs, and the
// binary format's reader, schema, JSON view and errors).
#include "ads/storage/CacheCodec.h"
#include "ads/storage/CacheFile.h"
#include "ads/storage/FileManager.h"
#include "ads/storage/nrbf/CacheBinder.h"
#include "ads/storage/nrbf/CacheSchema.h"
#include "ads/storage/nrbf/NrbfError.h"
#include "ads/storage/nrbf/NrbfJson.h"
#include "ads/storage/nrbf/NrbfReader.h"
