// Asio's compiled parts for the services over the scheduler (strands, timer queues, signals, the
// resolver's thread, thread pools and the system context), built once here for every file that
// uses them instead of inline in each.
#define BOOST_ASIO_SOURCE
#include <boost/asio/detail/config.hpp>
// What the services' sources use without including it: the scheduler and its parts.
#include <boost/asio/detail/concurrency_hint.hpp>
#include <boost/asio/detail/scheduler.hpp>
#include <boost/asio/detail/throw_error.hpp>
#include <boost/asio/io_context.hpp>

#include <boost/asio/detail/impl/signal_set_service.ipp>
#include <boost/asio/detail/impl/resolver_service_base.ipp>
#include <boost/asio/detail/impl/strand_executor_service.ipp>
#include <boost/asio/detail/impl/strand_service.ipp>
#include <boost/asio/detail/impl/timer_queue_ptime.ipp>
#include <boost/asio/detail/impl/timer_queue_set.ipp>
#include <boost/asio/impl/thread_pool.ipp>
#include <boost/asio/impl/system_context.ipp>
