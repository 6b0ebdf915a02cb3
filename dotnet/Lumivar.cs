// The managed API of the NuGet package: the library's five calls for any .NET that reads
// netstandard2.0 (.NET Framework 4.6.1 and later, .NET Core 2.0 and later, .NET 5 and later).
// The package carries Lumivar.dll of each bitness under runtimes/win-x86/native and
// runtimes/win-x64/native, and .NET loads the one of the process's bitness.
using System;
using System.Runtime.InteropServices;

namespace Lumivar
{
    /// <summary>
    /// DMX512 output through a passive FTDI-based USB-DMX interface: the calls of Lumivar.dll.
    /// Open the interface with <see cref="Lumivar"/>, hand over the levels with
    /// <see cref="UpdateDmx(byte[])"/> whenever they change, and close it with
    /// <see cref="CloseDmx"/>. Opening, closing and the two setters tell the user their outcome
    /// in a message box and return once it is dismissed; <c>UpdateDmx</c> shows nothing and
    /// returns at once.
    /// </summary>
    public static class Dmx
    {
        /// <summary>The number of slots in a DMX512 frame, and of bytes in a frame handed over.</summary>
        public const int FrameLength = 512;

        /// <summary>
        /// Opens the first FTDI device, sets its line up for DMX512 and starts sending frames:
        /// break, start code, the 512 slots, then the pause. A call while sending first closes
        /// the interface. The start code is 0 after every opening.
        /// </summary>
        /// <returns>1 when sending, 0 on failure (a message box has said why).</returns>
        public static int Lumivar()
        {
            return NativeMethods.Lumivar();
        }

        /// <summary>Stops the sending and closes the device.</summary>
        /// <returns>1 when closed, 0 when nothing was open or the device refused to close
        /// (a later call tries again).</returns>
        public static int CloseDmx()
        {
            return NativeMethods.CloseDmx();
        }

        /// <summary>
        /// Hands over the levels of the 512 slots: byte i is the level of DMX slot i + 1. The
        /// library copies them before it returns, so the array may be changed at once; frames
        /// that begin after the call carry them. Any thread may call it.
        /// </summary>
        /// <param name="frame">The 512 levels.</param>
        /// <returns>1 when copied.</returns>
        /// <exception cref="ArgumentNullException"><paramref name="frame"/> is null.</exception>
        /// <exception cref="ArgumentException"><paramref name="frame"/> does not hold 512
        /// bytes; the library is not called.</exception>
        public static int UpdateDmx(byte[] frame)
        {
            if (frame == null)
            {
                throw new ArgumentNullException("frame");
            }
            return UpdateDmx(new ArraySegment<byte>(frame));
        }

        /// <summary>
        /// Hands over the levels of the 512 slots from a part of a larger array, as
        /// <see cref="UpdateDmx(byte[])"/> does: byte <c>frame.Offset + i</c> is the level of
        /// DMX slot i + 1.
        /// </summary>
        /// <param name="frame">The 512 levels.</param>
        /// <returns>1 when copied.</returns>
        /// <exception cref="ArgumentNullException"><paramref name="frame"/> has no array.</exception>
        /// <exception cref="ArgumentException"><paramref name="frame"/> does not hold 512
        /// bytes; the library is not called.</exception>
        public static int UpdateDmx(ArraySegment<byte> frame)
        {
            if (frame.Array == null)
            {
                throw new ArgumentNullException("frame");
            }
            if (frame.Count != FrameLength)
            {
                throw new ArgumentException(
                    "A DMX frame holds " + FrameLength + " levels; this one holds " + frame.Count + ".",
                    "frame");
            }
            unsafe
            {
                // Pinned for the call alone: the library has copied the levels when it returns.
                fixed (byte* levels = &frame.Array[frame.Offset])
                {
                    return NativeMethods.UpdateDmx(levels);
                }
            }
        }

        /// <summary>Sets the pause after each frame.</summary>
        /// <param name="milliseconds">The pause; 0 or less: no pause.</param>
        /// <returns><paramref name="milliseconds"/>.</returns>
        public static int SetDmxRate(int milliseconds)
        {
            return NativeMethods.SetDmxRate(milliseconds);
        }

        /// <summary>Sets the start code sent before the slots of every frame.</summary>
        /// <param name="startCode">The start code: its low 8 bits are taken.</param>
        /// <returns><paramref name="startCode"/>.</returns>
        public static int SetStartCode(int startCode)
        {
            return NativeMethods.SetStartCode(startCode);
        }

        // The library's exports: stdcall on both bitnesses (the 64-bit one has a single
        // convention, which the attribute leaves alone), each result a 32-bit int.
        static class NativeMethods
        {
            const string Library = "Lumivar.dll";

            [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
            internal static extern int Lumivar();

            [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
            internal static extern int CloseDmx();

            [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
            internal static extern unsafe int UpdateDmx(byte* frame);

            [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
            internal static extern int SetDmxRate(int milliseconds);

            [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
            internal static extern int SetStartCode(int startCode);
        }
    }
}
