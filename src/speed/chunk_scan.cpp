#include "speed/chunk_scan.h"

#include <algorithm>
#include <new>
#include <span>
#include <system_error>

#include "speed/chunk_split.h"
#include "speed/scan_places.h"

namespace talwnd {
namespace {

// No chunk from `offset` on is needed any more.
void notNeededFrom(ChunkScan& scan, std::uint64_t offset) {
    std::uint64_t current = scan.neededBelow.load(std::memory_order_relaxed);
    while (offset < current && !scan.neededBelow.compare_exchange_weak(current, offset, std::memory_order_relaxed)) {
    }
}

// Between two batches of one worker the fold takes the other workers'
// chunks, far longer than a sleep's step.
void awaitFreePlace(const BatchRing<RecordBatch, batchesPerWorker>& ring) {
    awaitInSteps([&] { return placeFree(ring); });
}

// The records of one chunk, handed over batch by batch.
struct ChunkRecords {
    BatchRing<RecordBatch, batchesPerWorker>& ring;
    std::size_t capacity;
    RecordBatch* batch = &fresh(ring);
    // Where the scan may stand: anywhere before the chunk's first line, and
    // at one known place from its first completed transfer on.
    ScanPlaces places = anyPlace;
    // Counted in the batch after its first transfer, and added there by the
    // lines themselves.
    std::uint32_t uploadAborts = 0;
    std::uint32_t downloadAborts = 0;
    [[no_unique_address]] LineAdditions lineAdditions{};

    static RecordBatch& fresh(BatchRing<RecordBatch, batchesPerWorker>& ring) {
        awaitFreePlace(ring);
        RecordBatch& batch = batchToFill(ring);
        batch.count = 0;
        batch.chunkEnd = false;
        batch.dataEnd = false;
        batch.failure.reset();
        batch.bounds = {};
        batch.uploadAbortsBetween = 0;
        batch.downloadAbortsBetween = 0;
        batch.lineAdditionsBetween = {};
        return batch;
    }

    LineRecord& next() {
        if (batch->count == capacity) {
            handOver(ring);
            batch = &fresh(ring);
            uploadAborts = 0;
            downloadAborts = 0;
            lineAdditions = {};
        }
        return batch->records[batch->count++];
    }

    // The record of a line, as the split's taker; false where taking its
    // fields failed. Inlined into the split's loop, as the one-thread scan's
    // step is.
    [[gnu::always_inline]] bool operator()(const LogLine& line) {
        LineRecord& record = next();
        record.marks = marksOf(line);
        record.additions = lineAdditionsOf(line);
        const Direction direction = directionOf(record);
        RecordBounds& bounds = batch->bounds;
        DirectionBounds& side = direction == Direction::upload ? bounds.uploads : bounds.downloads;
        const bool afterFirstTransfer = bounds.uploads.transfers + bounds.downloads.transfers != 0;
        if (afterFirstTransfer) gatherLineAdditions(lineAdditions, record.additions);
        const PlacesStep step = lookUpPlaces(places, isSkipLine(record), isAbortLine(record));
        places = step.after;
        if (step.mayCount) {
            ++side.aborts;
            // After the batch's first transfer the place is known: the abort is counted.
            if (afterFirstTransfer) ++(direction == Direction::upload ? uploadAborts : downloadAborts);
        }
        if (isSkipLine(record) || isAbortLine(record)) return true;
        return addTransfer(line, record, direction, side, afterFirstTransfer);
    }

    bool addTransfer(const LogLine& line, LineRecord& record, Direction direction, DirectionBounds& side,
                     bool afterFirstTransfer) {
        try {
            const CompletedTransfer transfer = completedTransferOf(line);
            record.bytes = transfer.bytes;
            record.minutes = transfer.minutes;
            record.seconds = transfer.seconds;
            record.rate = transfer.rate;
            if (!afterFirstTransfer) batch->firstTransfer = batch->count - 1;
            addTransferToBounds(side, transfer);
            batch->lastTransfer = batch->count - 1;
            batch->uploadAbortsBetween = uploadAborts;
            batch->downloadAbortsBetween = downloadAborts;
            batch->lineAdditionsBetween = lineAdditions;
            std::uint16_t* const transferPlaces =
                direction == Direction::upload ? batch->uploadPlaces : batch->downloadPlaces;
            transferPlaces[side.transfers - 1] = static_cast<std::uint16_t>(batch->lastTransfer);
            return true;
        } catch (const Failure& failure) {
            record.marks = static_cast<std::uint8_t>(record.marks | failedMark);
            batch->failure = failure;
            return false;
        }
    }

    void endChunk() {
        batch->chunkEnd = true;
        handOver(ring);
    }
    void endData() {
        batch->dataEnd = true;
        endChunk();
    }
    // The data ends at `offset` with the split's line cut off, which the
    // reader that goes on keeps.
    void endDataForReader(const LineSplit& split, std::uint64_t offset) {
        batch->rest = split;
        batch->restOffset = offset;
        endData();
    }
};

// A block of the log at `offset`; a stopped scan ends the worker here, so
// that none reads on through a long line after the run has ended.
std::span<const char> readBlock(ChunkScan& scan, ChunkWorker& worker, std::uint64_t offset) {
    if (ringStopped(worker.batches)) throw RingStopped{};
    char* const data = worker.block.get();
    return {data, readLogBlockAt(scan.log, {data, scan.sizes.block}, offset)};
}

void scanChunk(ChunkScan& scan, ChunkWorker& worker, std::uint64_t chunk) {
    ChunkRecords records{worker.batches, scan.sizes.records};
    const std::uint64_t chunkSize = scan.sizes.chunk;
    const std::uint64_t start = chunk * chunkSize;
    if (start >= scan.neededBelow.load(std::memory_order_relaxed)) return records.endChunk();
    LineSplit split = splitAtLogStart();
    SafeLineStarts lineStarts{chunkSize, chunk + 1 < scan.chunkCount ? start + chunkSize : UINT64_MAX};
    std::uint64_t offset = start;
    std::span<const char> block;  // read at `offset`, not yet split
    if (chunk != 0) {
        // A chunk whose start cannot be read is left to the split before it,
        // which meets the read failure in its place in the log.
        LineStartSearch search{start + chunkSize};
        for (;;) {
            try {
                block = readBlock(scan, worker, offset);
            } catch (const Failure&) {
                return records.endChunk();
            }
            if (block.empty()) return records.endChunk();
            const LineStartFound found = findLineStart(search, block, offset);
            if (found.kind == LineStartFound::found) {
                split = splitAfterLineEnd();
                block = block.subspan(found.index + 1);
                offset += found.index + 1;
                break;
            }
            if (found.kind == LineStartFound::dataEnd) notNeededFrom(scan, offset + found.index);
            if (found.kind != LineStartFound::notYet) return records.endChunk();
            offset += block.size();
        }
    }
    const bool handsOver = scan.end == ChunkScanEnd::handsOver;
    for (;;) {
        if (!block.empty()) {
            // A scan that hands over splits no further than a 1Ah.
            bool markMet = false;
            if (handsOver) {
                const DataInBlock inBlock = dataIn(block);
                block = inBlock.data;
                markMet = inBlock.endsAtMark;
            }
            lineStarts.blockOffset = offset;
            switch (splitBlock(split, block, lineStarts, records)) {
                case SplitEnd::blockDone: break;
                case SplitEnd::stopped: return records.endChunk();
                case SplitEnd::dataEnd:
                case SplitEnd::taken: notNeededFrom(scan, offset); return records.endData();
            }
            offset += block.size();
            if (markMet) {
                notNeededFrom(scan, offset);
                return records.endDataForReader(split, offset);
            }
        }
        try {
            block = readBlock(scan, worker, offset);
        } catch (const Failure& failure) {
            notNeededFrom(scan, offset);
            records.batch->failure = failure;
            return records.endData();
        }
        if (block.empty()) {
            if (handsOver) return records.endDataForReader(split, offset);
            splitAtFileEnd(split, records);
            return records.endData();
        }
    }
}

void workChunks(ChunkScan& scan, std::size_t index) {
    ChunkWorker& worker = scan.workers[index];
    try {
        for (std::uint64_t chunk = index; chunk < scan.chunkCount; chunk += scan.workerCount)
            scanChunk(scan, worker, chunk);
    } catch (const RingStopped&) {
    }
}

}  // namespace

bool startChunkScan(ChunkScan& scan, LogFile log, std::size_t workerCount, ChunkScanSizes sizes,
                    ChunkScanEnd end) {
    scan.log = log;
    scan.end = end;
    sizes.records = std::min<std::size_t>(sizes.records, std::size_t{1} << 16);  // places of 16 bits
    scan.sizes = sizes;
    scan.chunkCount = std::max<std::uint64_t>(1, (plainLogSize(log).value_or(0) + sizes.chunk - 1) / sizes.chunk);
    const std::size_t count = static_cast<std::size_t>(
        std::min<std::uint64_t>({std::max<std::size_t>(workerCount, 1), maxChunkWorkers, scan.chunkCount}));
    try {
        auto workers = std::make_unique<ChunkWorker[]>(count);
        // One block for all the batches' records and one for their places,
        // each with one allocation header: a header on every batch would
        // touch pages that a small log's batches never reach, each a page
        // fault.
        const std::size_t batchRecords = count * batchesPerWorker * sizes.records;
        scan.recordBlock = std::make_unique_for_overwrite<LineRecord[]>(batchRecords);
        scan.placeBlock = std::make_unique_for_overwrite<std::uint16_t[]>(2 * batchRecords);
        std::size_t first = 0;  // of the next batch, in records
        for (std::size_t i = 0; i < count; ++i) {
            workers[i].block = std::make_unique_for_overwrite<char[]>(sizes.block);
            for (RecordBatch& batch : workers[i].batches.batches) {
                batch.records = &scan.recordBlock[first];
                batch.uploadPlaces = &scan.placeBlock[2 * first];
                batch.downloadPlaces = batch.uploadPlaces + sizes.records;
                first += sizes.records;
            }
        }
        scan.workers = std::move(workers);
        scan.workerCount = count;
        for (std::size_t i = 0; i < count; ++i) scan.workers[i].thread = std::thread(workChunks, std::ref(scan), i);
    } catch (const std::system_error&) {
        stopChunkScan(scan);
        return false;
    } catch (const std::bad_alloc&) {
        stopChunkScan(scan);
        return false;
    }
    return true;
}

void stopChunkScan(ChunkScan& scan) {
    if (scan.workers == nullptr) return;
    for (std::size_t i = 0; i < scan.workerCount; ++i) stopRing(scan.workers[i].batches);
    for (std::size_t i = 0; i < scan.workerCount; ++i)
        if (scan.workers[i].thread.joinable()) scan.workers[i].thread.join();
}

void foldBatchTransfers(TransferTotals& totals, const RecordBatch& batch) {
    addLineAdditions(totals, batch.lineAdditionsBetween);
    for (std::uint32_t i = 0; i < batch.uploadAbortsBetween; ++i) countAbort(totals, Direction::upload);
    for (std::uint32_t i = 0; i < batch.downloadAbortsBetween; ++i) countAbort(totals, Direction::download);
    const auto add = [&](Direction direction, const std::uint16_t* places, const DirectionBounds& bounds) {
        // Where the times are whole, only the rates' sum has to be made one
        // by one.
        const WholeTimeRun run = wholeTimeRunOf(bounds);
        addCompletedTransfers(totals, direction, bounds.transfers, bounds.wholeTimesOnly ? &run : nullptr,
                              [&](std::uint32_t i) { return transferOf(batch.records[places[i]]); });
    };
    add(Direction::upload, batch.uploadPlaces, batch.bounds.uploads);
    add(Direction::download, batch.downloadPlaces, batch.bounds.downloads);
}

bool takeRecordBatch(RecordReader& reader) {
    ChunkScan& scan = reader.scan;
    for (;;) {
        if (reader.batch != nullptr) {
            if (reader.batch->dataEnd) {
                if (reader.batch->failure) throw *reader.batch->failure;
                return false;
            }
            const bool chunkEnd = reader.batch->chunkEnd;
            giveBack(scan.workers[reader.chunk % scan.workerCount].batches);
            reader.batch = nullptr;
            if (chunkEnd && ++reader.chunk == scan.chunkCount) return false;
        }
        // The fold is faster than the workers and catches up with them now
        // and then. Waiting in the ring would make every hand-over a system
        // call to wake it; a worker's ring holds far more of its records
        // than the fold's sleeps take.
        BatchRing<RecordBatch, batchesPerWorker>& ring = scan.workers[reader.chunk % scan.workerCount].batches;
        awaitInSteps([&] { return batchWaiting(ring); });
        reader.batch = &batchToTake(ring);
        if (reader.batch->count != 0) return true;
    }
}

}  // namespace talwnd
