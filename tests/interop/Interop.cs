// Writes the four cache graphs with the .NET binary formatter, and reads cache files back
// member by member, for the interoperability test. Compiled as "Skitterax.Cache" so that the
// library name in the files names this assembly.
//
//   mono Skitterax.Cache.exe write DIR   -> DIR/text.dat, served.dat, apps.dat, ads.dat
//   mono Skitterax.Cache.exe read FILE   -> one line per element and member on stdout
//   mono Skitterax.Cache.exe others DIR  -> graphs that are no cache object (foreign roots, every
//                                           primitive type, every array shape), kept as fixtures
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

[Serializable]
public class ServedAd {
    public readonly string adType;
    public int Priority;
    public ServedAd(string AD, int PRIOTITY) { adType = AD; Priority = PRIOTITY; }
}

[Serializable]
public class OrbelApps {
    public readonly string adId;
    public readonly string appId;
    public int iconVersion;
    public byte[] appIcon;
    public bool isInstalled;
    public OrbelApps(string AD_ID, string APP_ID, int ICON_VER, byte[] ICON) {
        adId = AD_ID; appId = APP_ID; iconVersion = ICON_VER; appIcon = ICON; isInstalled = false;
    }
}

[Serializable]
public class OrbelLocalAd {
    public readonly string Ad_Id;
    public string Ad_Link;
    public int Ad_Version;
    public int Ad_Priority;
    public int Ad_Width;
    public int Ad_Height;
    public float Banner_Delay;
    public byte[] Ad_Banner;
    public byte[] Ad_Animated;
    public string WiFiAd;
    public OrbelLocalAd(string ID, string LINK, int VER, int PRI, int WIDTH, int HEIGHT, float SPF, byte[] BANNER,
                        byte[] AD, string WIFI) {
        Ad_Id = ID; Ad_Link = LINK; Ad_Version = VER; Ad_Priority = PRI; Ad_Width = WIDTH; Ad_Height = HEIGHT;
        Banner_Delay = SPF; Ad_Banner = BANNER; Ad_Animated = AD; WiFiAd = WIFI;
    }
}

// Members of every primitive type, for readers of any MS-NRBF file.
[Serializable]
public class EveryPrimitive {
    public bool aBoolean = true;
    public byte aByte = 200;
    public char aChar = '\u00e9';
    public decimal aDecimal = -4310865659943.575646355933126m;
    public double aDouble = 0.1;
    public short anInt16 = -300;
    public int anInt32 = -70000;
    public long anInt64 = -5000000000L;
    public sbyte anSByte = -5;
    public float aSingle = 2.5f;
    public TimeSpan aTimeSpan = TimeSpan.FromSeconds(90);
    public DateTime aDateTime = new DateTime(2026, 12, 24, 7, 30, 0, DateTimeKind.Utc);
    public ushort aUInt16 = 65000;
    public uint aUInt32 = 4000000000;
    public ulong aUInt64 = 18000000000000000000UL;
}

// Arrays of the primitives the formatter declares as system classes ("System.Decimal[]").
[Serializable]
public class SystemPrimitiveArrays {
    public decimal[] decimals = { 1.5m, -0.0001m };
    public DateTime[] dates = { new DateTime(2026, 12, 24, 7, 30, 0, DateTimeKind.Utc) };
    public TimeSpan[] spans = { TimeSpan.FromSeconds(90), TimeSpan.Zero };
    public int[] numbers = { 7 };
}

public static class Interop {
    static byte[] Image(int size, int seed) {
        var bytes = new byte[size];
        for (int i = 0; i < size; ++i) bytes[i] = (byte)((i * 31 + seed) & 0xFF);
        return bytes;
    }

    static void Save(string path, object graph) {
        using (var file = File.Create(path)) new BinaryFormatter().Serialize(file, graph);
    }

    static void Write(string dir) {
        Save(Path.Combine(dir, "text.dat"), "com.orbel.one,com.orbel.zw\u00f6i");

        var served = new List<ServedAd>();
        served.Add(new ServedAd("OrbelAds", 3));
        served.Add(new ServedAd("AdMob", 1));
        served.Add(new ServedAd(null, 0));
        Save(Path.Combine(dir, "served.dat"), served);

        var apps = new List<OrbelApps>(10);  // capacity above the count
        apps.Add(new OrbelApps("a1", "com.orbel.one", 2, Image(300, 1)));
        var installed = new OrbelApps("a2", "com.orbel.two", 0, null);
        installed.isInstalled = true;
        apps.Add(installed);
        Save(Path.Combine(dir, "apps.dat"), apps);

        var shared = Image(64, 9);  // one array in two members: one record, two references
        var ads = new List<OrbelLocalAd>();
        ads.Add(new OrbelLocalAd("b1", "https://store.example/one", 4, 5, 320, 50, 0.1f, Image(1000, 2), new byte[0], ""));
        ads.Add(new OrbelLocalAd("b\u00e9\u20ac", null, -1, 0, 0, 0, 2.5f, shared, shared, "http://wifi.example/"));
        Save(Path.Combine(dir, "ads.dat"), ads);
    }

    static string Text(string s) { return s == null ? "null" : "\"" + s + "\""; }

    static string Bytes(byte[] b) {
        if (b == null) return "null";
        uint sum = 0;
        foreach (byte x in b) sum = sum * 31 + x;
        return b.Length + ":" + sum;
    }

    static void Read(string path) {
        object graph;
        using (var file = File.OpenRead(path)) graph = new BinaryFormatter().Deserialize(file);
        var o = new StringBuilder();
        if (graph is string) {
            o.Append("text " + Text((string)graph) + "\n");
        } else if (graph is List<ServedAd>) {
            foreach (var e in (List<ServedAd>)graph) o.Append("ServedAd " + Text(e.adType) + " " + e.Priority + "\n");
        } else if (graph is List<OrbelApps>) {
            foreach (var e in (List<OrbelApps>)graph)
                o.Append("OrbelApps " + Text(e.adId) + " " + Text(e.appId) + " " + e.iconVersion + " " + Bytes(e.appIcon) +
                         " " + (e.isInstalled ? "true" : "false") + "\n");
        } else if (graph is List<OrbelLocalAd>) {
            foreach (var e in (List<OrbelLocalAd>)graph)
                o.Append("OrbelLocalAd " + Text(e.Ad_Id) + " " + Text(e.Ad_Link) + " " + e.Ad_Version + " " + e.Ad_Priority +
                         " " + e.Ad_Width + " " + e.Ad_Height + " " +
                         BitConverter.ToInt32(BitConverter.GetBytes(e.Banner_Delay), 0) + " " + Bytes(e.Ad_Banner) + " " +
                         Bytes(e.Ad_Animated) + " " + Text(e.WiFiAd) + "\n");
        } else {
            throw new InvalidDataException("unexpected root " + graph.GetType());
        }
        var stdout = Console.OpenStandardOutput();
        var bytes = new UTF8Encoding(false).GetBytes(o.ToString());
        stdout.Write(bytes, 0, bytes.Length);
    }

    static void Others(string dir) {
        var texts = new List<string>();
        texts.Add("com.a");
        Save(Path.Combine(dir, "foreign-text-list.dat"), texts);
        Save(Path.Combine(dir, "foreign-record.dat"), new ServedAd("AdMob", 1));
        Save(Path.Combine(dir, "foreign-boxed-int.dat"), 7);
        var withNull = new List<ServedAd>();
        withNull.Add(new ServedAd("AdMob", 1));
        withNull.Add(null);
        Save(Path.Combine(dir, "foreign-null-entry.dat"), withNull);

        Save(Path.Combine(dir, "decimal-array.dat"), new decimal[] { 1.5m, -0.0001m });
        Save(Path.Combine(dir, "char-array.dat"), new char[] { 'a', '\u00e9', '\u20ac' });
        Save(Path.Combine(dir, "every-primitive.dat"), new EveryPrimitive());
        Save(Path.Combine(dir, "system-primitive-arrays.dat"), new SystemPrimitiveArrays());
        Save(Path.Combine(dir, "rectangular-array.dat"), new int[,] { { 1, 2, 3 }, { 4, 5, 6 } });
        Save(Path.Combine(dir, "jagged-array.dat"), new int[][] { new int[] { 1 }, new int[] { 2, 3 } });
        var offset = Array.CreateInstance(typeof(int), new int[] { 2 }, new int[] { 5 });
        offset.SetValue(7, 6);
        Save(Path.Combine(dir, "offset-array.dat"), offset);
        // Mono's formatter fails on arrays of references with lower bounds, and on rectangular
        // ones: tests build those by hand.
    }

    public static int Main(string[] args) {
        if (args.Length == 2 && args[0] == "others") { Others(args[1]); return 0; }
        if (args.Length == 2 && args[0] == "write") { Write(args[1]); return 0; }
        if (args.Length == 2 && args[0] == "read") { Read(args[1]); return 0; }
        Console.Error.WriteLine("usage: Skitterax.Cache.exe write DIR | read FILE | others DIR");
        return 2;
    }
}
