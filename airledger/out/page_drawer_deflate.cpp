// zlib's deflate of whole streams, and the thread that runs it for the
// pages in order.
#include "airledger/out/page_drawer_deflate.h"

#include <zlib.h>

#include <stdexcept>

namespace air::ledger {

std::string Deflate(const std::string& data) {
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::runtime_error("zlib: deflateInit failed");
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END) throw std::runtime_error("zlib: deflate failed");
    return out;
}

BackgroundDeflate::BackgroundDeflate() : thread_([this] { Run(); }) {}

BackgroundDeflate::~BackgroundDeflate() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    work_.notify_one();
    thread_.join();
}

void BackgroundDeflate::Add(std::string data) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back({std::move(data), false, nullptr});
    }
    work_.notify_one();
}

std::optional<std::string> BackgroundDeflate::TakeOldest(bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (jobs_.empty()) return std::nullopt;
    if (!jobs_.front().done) {
        if (!wait) return std::nullopt;
        done_.wait(lock, [this] { return jobs_.front().done; });
    }
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    --next_;
    if (job.failed) std::rethrow_exception(job.failed);
    return std::move(job.data);
}

void BackgroundDeflate::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stop_ || next_ < jobs_.size(); });
        if (stop_) return;
        // The job stays where it is while it is deflated: only this thread
        // touches a job that is not done, and a deque keeps its elements in
        // place as others are added at the back and taken from the front.
        Job& job = jobs_[next_++];
        std::string data = std::move(job.data);
        lock.unlock();
        std::string deflated;
        std::exception_ptr failed;
        try {
            deflated = Deflate(data);
        } catch (...) {
            failed = std::current_exception();
        }
        lock.lock();
        job.data = std::move(deflated);
        job.failed = failed;
        job.done = true;
        done_.notify_one();
    }
}

}  // namespace air::ledger
