#!/usr/bin/env python3
"""A WebSocket server for the crash-report tests, on python3-websockets: listens on a free port of
127.0.0.1, writes the port into the file named first once it listens, takes one connection and prints one JSON line describing it: the binary frames in hex
and the close frame's code (null when the close carried none). With "--silent" it accepts TCP
connections and never answers them. Ends after the first connection closes, or after --wait=N seconds (10)."""
import asyncio
import json
import os
import sys

port_file = sys.argv[1]
silent = "--silent" in sys.argv
wait = next((int(a[7:]) for a in sys.argv if a.startswith("--wait=")), 10)


def tell(port):
    with open(port_file + ".tmp", "w") as f:
        f.write(str(port))
    os.rename(port_file + ".tmp", port_file)


async def serve():
    done = asyncio.get_running_loop().create_future()
    if silent:
        async def hold(reader, writer):
            await asyncio.sleep(wait)
        server = await asyncio.start_server(hold, "127.0.0.1", 0)
        tell(server.sockets[0].getsockname()[1])
        async with server:
            await asyncio.sleep(wait)
        return

    import websockets
    from websockets.frames import Close

    async def handler(ws, path=None):
        frames = []
        try:
            async for message in ws:
                frames.append(message.hex() if isinstance(message, bytes) else "text:" + message)
        except websockets.ConnectionClosed:
            pass
        code = ws.close_code
        # websockets reports 1005 ("no status received") for a close frame without a code.
        if not done.done():
            done.set_result({"frames": frames, "close_code": None if code == 1005 else code,
                             "path": ws.path})

    async with websockets.serve(handler, "127.0.0.1", 0) as server:
        tell(server.sockets[0].getsockname()[1])
        try:
            result = await asyncio.wait_for(done, wait)
        except asyncio.TimeoutError:
            result = {"frames": [], "close_code": "timeout"}
    print(json.dumps(result), flush=True)


asyncio.run(serve())
