#!/usr/bin/python3
"""An FTP server of exact replies for the FTP client tests: a given greeting, given replies
to given commands, passive transfers of a given text. Every command line received is
appended to a file. Prints "READY <port>" once it listens; serves one client at a time.

A reply text may hold several lines separated by "|"; each is sent as given, CR LF ended.
"""
import argparse
import socket


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--commands", required=True, help="file the received command lines go to")
    parser.add_argument("--greeting", default="220 Ready.")
    parser.add_argument("--reply", action="append", default=[], help="VERB=TEXT")
    parser.add_argument("--content", default="", help="what RETR sends")
    parser.add_argument("--close-after", default="", help="the first VERB answered ends the connection")
    args = parser.parse_args()
    replies = {"USER": "331 Password please.", "PASS": "230 Logged in.", "PWD": '257 "/" is current.',
               "TYPE": "200 Type set.", "CWD": "250 Folder changed.", "QUIT": "221 Bye."}
    for item in args.reply:
        verb, text = item.split("=", 1)
        replies[verb.upper()] = text

    listener = socket.create_server(("127.0.0.1", args.port))
    print("READY %d" % args.port, flush=True)
    while True:
        control, _ = listener.accept()
        with control:
            serve(control, args, replies)


def send(control, text):
    control.sendall("".join(line + "\r\n" for line in text.split("|")).encode())


def serve(control, args, replies):
    send(control, args.greeting)
    lines = control.makefile("rb")
    data = None
    for raw in lines:
        line = raw.decode(errors="replace").rstrip("\r\n")
        with open(args.commands, "a") as log:
            log.write(line + "\n")
        verb = line.split(" ", 1)[0].upper()
        if verb == "PASV" and verb not in replies:
            data = socket.create_server(("127.0.0.1", 0))
            port = data.getsockname()[1]
            send(control, "227 Entering Passive Mode (127,0,0,1,%d,%d)." % (port // 256, port % 256))
        elif verb in ("RETR", "STOR") and verb not in replies and data is not None:
            send(control, "150 Opening data connection.")
            connection, _ = data.accept()
            with connection:
                if verb == "RETR":
                    connection.sendall(args.content.encode())
                else:
                    while connection.recv(65536):
                        pass
            data.close()
            data = None
            send(control, "226 Transfer complete.")
        else:
            send(control, replies.get(verb, "502 Command not implemented."))
        if verb == "QUIT" or verb == args.close_after.upper():
            args.close_after = ""
            return


if __name__ == "__main__":
    main()
