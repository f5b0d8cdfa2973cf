"""A TCP proxy on 127.0.0.1 that holds back one read in N for a while.

A browser's WebSocket runs over TCP: a lost segment is sent again, and
everything behind it waits for it. This kernel has no netem, so the proxy
plays that part in user space: each chunk it reads, with probability 1/N,
waits --hold ms before it goes on, and every chunk behind it in that
direction waits with it, as TCP's ordered delivery would make it.

    holdback_proxy.py TARGET_PORT [--one-in N] [--hold MS] [--seed S] [--for SECONDS]

Prints "port P" once it listens, then, when it stops (after --for seconds or
on SIGTERM), one line per connection: "connection PATH up BYTES down BYTES
seconds S" (up: client to target; PATH from the request's first line), and
"held K", how many chunks waited.
"""

import argparse
import asyncio
import random
import signal
import sys


class Counts:
    def __init__(self, opened):
        self.path = "?"
        self.up = 0
        self.down = 0
        self.opened = opened
        self.closed = None


async def pipe(reader, writer, rng, args, counts, direction, held):
    # Chunks keep their order: each one goes out no earlier than the one
    # before it, and a held one pushes back all that follow.
    loop = asyncio.get_running_loop()
    free_at = 0.0
    try:
        while True:
            chunk = await reader.read(65536)
            if not chunk:
                break
            now = loop.time()
            due = max(now, free_at)
            if rng.random() < 1.0 / args.one_in:
                due = max(due, now + args.hold / 1000.0)
                held[0] += 1
            free_at = due
            if due > now:
                await asyncio.sleep(due - now)
            writer.write(chunk)
            await writer.drain()
            if direction == "up":
                if counts.up == 0:
                    words = chunk.split(b" ", 2)
                    counts.path = words[1].decode("latin-1") if len(words) > 2 else "?"
                counts.up += len(chunk)
            else:
                counts.down += len(chunk)
    except (ConnectionError, asyncio.CancelledError):
        pass
    finally:
        counts.closed = loop.time()
        writer.close()


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("target", type=int)
    parser.add_argument("--one-in", type=int, default=20)
    parser.add_argument("--hold", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--for", dest="seconds", type=float, default=120)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    connections = []
    held = [0]
    tasks = set()

    async def take(client_reader, client_writer):
        try:
            target_reader, target_writer = await asyncio.open_connection("127.0.0.1", args.target)
        except OSError:
            client_writer.close()
            return
        counts = Counts(asyncio.get_running_loop().time())
        connections.append(counts)
        for t in (pipe(client_reader, target_writer, rng, args, counts, "up", held),
                  pipe(target_reader, client_writer, rng, args, counts, "down", held)):
            task = asyncio.ensure_future(t)
            tasks.add(task)
            task.add_done_callback(tasks.discard)

    server = await asyncio.start_server(take, "127.0.0.1", 0)
    print("port %d" % server.sockets[0].getsockname()[1], flush=True)
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    loop.add_signal_handler(signal.SIGTERM, stop.set)
    try:
        await asyncio.wait_for(stop.wait(), args.seconds)
    except asyncio.TimeoutError:
        pass
    server.close()
    for t in list(tasks):
        t.cancel()
    end = loop.time()
    for c in connections:
        closed = c.closed if c.closed is not None else end
        print("connection %s up %d down %d seconds %.2f"
              % (c.path, c.up, c.down, closed - c.opened))
    print("held %d" % held[0], flush=True)


if __name__ == "__main__":
    asyncio.run(main())
    sys.exit(0)
