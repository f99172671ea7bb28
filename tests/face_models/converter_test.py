#!/usr/bin/python3
"""A TF.js graph model written here, with every operation type the converter knows (strided and
padded convolutions on odd sizes, slices with masks, shrinking and a negative stride, gathers,
matrix products with adjoints, reductions, quantized weights), converted to ONNX and run by the
application's runtime: each node against numpy's evaluation of it. Then what the converter refuses.

  converter_test.py SCRIPTS_DIR RUNTIME_LIBRARY
"""
import base64
import json
import os
import sys
import tempfile
import unittest

import numpy as np

sys.path.insert(0, sys.argv[1])
import build  # noqa: E402
import runtime  # noqa: E402
import tfjs  # noqa: E402

LIBRARY = sys.argv[2]


def s(text):
    return {"s": base64.b64encode(text.encode()).decode()}


def ints(*v):
    return {"list": {"i": [str(x) for x in v]}}


class GraphWriter:
    """Nodes and weights of a TF.js graph model, written as model.json and one shard."""

    def __init__(self):
        self.nodes, self.weights, self.data = [], [], b""

    def const(self, name, value, quantize=None):
        value = np.asarray(value)
        entry = {"name": name, "shape": list(value.shape), "dtype": "int32" if value.dtype.kind == "i" else "float32"}
        if quantize == "float16":
            entry["quantization"] = {"dtype": "float16", "original_dtype": "float32"}
            self.data += value.astype(np.float16).tobytes()
        elif quantize == "uint8":
            lo, hi = float(value.min()), float(value.max())
            scale = (hi - lo) / 255
            entry["quantization"] = {"dtype": "uint8", "min": lo, "scale": scale, "original_dtype": "float32"}
            self.data += np.round((value - lo) / scale).astype(np.uint8).tobytes()
        else:
            self.data += value.astype(np.int32 if value.dtype.kind == "i" else np.float32).tobytes()
        self.weights.append(entry)
        self.nodes.append({"name": name, "op": "Const", "attr": {}})
        return name

    def op(self, name, op, inputs, **attr):
        self.nodes.append({"name": name, "op": op, "input": inputs, "attr": attr})
        return name

    def write(self, folder, outputs, shape):
        self.nodes.insert(0, {"name": "input", "op": "Placeholder",
                              "attr": {"shape": {"shape": {"dim": [{"size": str(d)} for d in shape]}}}})
        model = {"format": "graph-model", "modelTopology": {"node": self.nodes},
                 "signature": {"outputs": {o: {"name": o + ":0"} for o in outputs}},
                 "weightsManifest": [{"paths": ["weights.bin"], "weights": self.weights}]}
        with open(os.path.join(folder, "weights.bin"), "wb") as f:
            f.write(self.data)
        path = os.path.join(folder, "model.json")
        with open(path, "w") as f:
            json.dump(model, f)
        return path


def every_operation():
    rng = np.random.default_rng(3)
    g = GraphWriter()
    nhwc = {"data_format": s("NHWC"), "dilations": ints(1, 1, 1, 1)}
    g.const("w1", rng.standard_normal((3, 3, 2, 4)), "float16")
    g.const("b1", rng.standard_normal(4))
    g.const("alpha", rng.uniform(0.1, 0.5, (1, 1, 4)), "uint8")
    g.op("conv", "Conv2D", ["input", "w1"], strides=ints(1, 2, 2, 1), padding=s("SAME"), **nhwc)  # 9x9 -> 5x5
    g.op("biased", "AddV2", ["conv", "b1"])
    g.op("act", "Prelu", ["biased", "alpha"])
    g.const("dw", rng.standard_normal((3, 3, 4, 2)))
    g.op("depth", "DepthwiseConv2dNative", ["act", "dw"], strides=ints(1, 1, 1, 1), padding=s("VALID"), **nhwc)
    g.op("pool", "MaxPool", ["act"], ksize=ints(1, 2, 2, 1), strides=ints(1, 2, 2, 1), padding=s("SAME"),
         data_format=s("NHWC"))  # 5x5 -> 3x3
    g.const("pads", np.array([[0, 0], [1, 0], [0, 1], [0, 0]], np.int32))
    g.op("padded", "Pad", ["pool", "pads"])  # 4x4x4
    g.const("flat_shape", np.array([1, -1, 4], np.int32))
    g.op("rows", "Reshape", ["padded", "flat_shape"])  # 1x16x4
    # Every other row from the end backwards, the batch axis shrunk away: 8 x 4.
    for n, v in (("b", [0, -1, 0]), ("e", [1, 0, 0]), ("st", [1, -2, 1])):
        g.const("slice_" + n, np.array(v, np.int32))
    g.op("backwards", "StridedSlice", ["rows", "slice_b", "slice_e", "slice_st"], begin_mask={"i": "4"},
         end_mask={"i": "6"}, shrink_axis_mask={"i": "1"}, ellipsis_mask={"i": "0"}, new_axis_mask={"i": "0"})
    g.const("row_slope", rng.uniform(-1.2, 1.2, 4))
    g.op("rows_act", "Prelu", ["rows", "row_slope"])  # slopes below 0 and above 1 as well
    g.const("pick", np.array([3, 0, 2], np.int32))
    g.const("axis0", np.array(0, np.int32))
    g.op("picked", "GatherV2", ["backwards", "pick", "axis0"], batch_dims={"i": "0"})  # 3 x 4
    # Indices computed from values, as the mesh's attention does: floored, cast, clamped.
    g.const("half", np.array([[2.7, 1.2], [0.4, 3.9], [-1.5, 2.2]], np.float32))
    g.op("floored", "Floor", ["half"])
    g.op("as_int", "Cast", ["floored"], DstT={"type": "DT_INT32"})
    g.const("zero", np.array(0, np.int32))
    g.const("three", np.array(3, np.int32))
    g.op("low", "Maximum", ["as_int", "zero"])
    g.op("idx", "Minimum", ["low", "three"])
    # Full indices (batch, row, column) into the padded map: one of its 4-long pixels each.
    g.const("batch_col", np.zeros((3, 1), np.int32))
    g.const("axis1", np.array(1, np.int32))
    g.op("full_idx", "ConcatV2", ["batch_col", "idx", "axis1"], N={"i": "2"})
    g.op("gathered", "GatherNd", ["padded", "full_idx"])  # 3 x 4
    g.op("product", "BatchMatMulV2", ["picked", "gathered"], adj_x={"b": False}, adj_y={"b": True})  # 3 x 3
    g.op("squared", "Square", ["product"])
    g.const("red_axes", np.array([1], np.int32))
    g.op("sum", "Sum", ["squared", "red_axes"], keep_dims={"b": True})
    g.const("one", np.array(1.0, np.float32))
    g.op("positive", "AddV2", ["sum", "one"])
    g.op("norm", "Rsqrt", ["positive"])
    g.op("scaled", "Mul", ["product", "norm"])
    g.op("max", "Max", ["scaled", "red_axes"], keep_dims={"b": False})
    g.op("min", "Min", ["scaled", "red_axes"], keep_dims={"b": False})
    g.const("all_axes", np.array([0, 1], np.int32))
    g.op("prod", "Prod", ["gathered", "all_axes"], keep_dims={"b": True})
    g.op("spread", "Sub", ["max", "min"])
    g.op("three_ways", "AddN", ["max", "min", "spread"], N={"i": "3"})
    g.const("perm", np.array([0, 3, 1, 2], np.int32))
    g.op("turned", "Transpose", ["depth", "perm"])
    return g, ["three_ways", "prod", "turned", "rows_act"]


class Converter(unittest.TestCase):
    ort = runtime.Runtime(LIBRARY)

    def convert(self, g, outputs, shape):
        with tempfile.TemporaryDirectory() as d:
            graph = tfjs.load(g.write(d, outputs, shape))
        picture = np.random.default_rng(5).uniform(0, 1, shape).astype(np.float32)
        values = tfjs.run(graph, picture)
        return graph, values, tfjs.convert(graph, values)

    def test_every_operation_matches_numpy_on_the_runtime(self):
        g, outputs = every_operation()
        graph, values, (nodes, inits) = self.convert(g, outputs, [1, 9, 9, 2])
        kinds = build.check_operations(self.ort, graph, values, nodes, inits)
        for op in ("Conv2D", "DepthwiseConv2dNative", "MaxPool", "Pad", "StridedSlice", "GatherV2", "GatherNd",
                   "BatchMatMulV2", "Sum", "Max", "Min", "Prod", "Rsqrt", "Square", "Floor", "Cast", "AddN",
                   "Transpose", "ConcatV2", "Prelu", "Maximum", "Minimum", "Reshape", "Sub", "Mul", "AddV2"):
            self.assertIn(op, kinds)
        # The shapes numpy gives are TF's: SAME padding rounds up, the slice runs backwards.
        self.assertEqual(values["conv"].shape, (1, 5, 5, 4))
        self.assertEqual(values["pool"].shape, (1, 3, 3, 4))
        self.assertEqual(values["backwards"].shape, (8, 4))
        np.testing.assert_array_equal(values["backwards"][0], values["rows"][0, -1])
        np.testing.assert_array_equal(values["idx"], [[2, 1], [0, 3], [0, 2]])

    def test_a_wrong_conversion_is_caught(self):
        g, outputs = every_operation()
        graph, values, (nodes, inits) = self.convert(g, outputs, [1, 9, 9, 2])
        for n in nodes:
            if n.op_type == "Conv" and n.name.startswith("conv"):
                for a in n.attribute:
                    if a.name == "pads":
                        a.ints[:] = [0, 0, 2, 2]  # all of SAME's padding after instead of split
        with self.assertRaises(SystemExit) as caught:
            build.check_operations(self.ort, graph, values, nodes, inits)
        self.assertIn("Conv2D conv: differs from numpy's evaluation", str(caught.exception))

    def test_what_is_refused_is_named(self):
        cases = [
            ("Erf", {}, "erf: operation Erf is not supported"),
            ("Conv2D", {"strides": ints(1, 1, 1, 1), "padding": s("EXPLICIT"), "data_format": s("NHWC"),
                        "dilations": ints(1, 1, 1, 1)}, "padding EXPLICIT is not supported"),
        ]
        for op, attr, says in cases:
            g = GraphWriter()
            ins = ["input"]
            if op == "Conv2D":
                ins.append(g.const("w", np.ones((1, 1, 2, 1))))
            g.op(op.lower(), op, ins, **attr)
            with tempfile.TemporaryDirectory() as d:
                graph = tfjs.load(g.write(d, [op.lower()], [1, 3, 3, 2]))
            with self.assertRaises(tfjs.ConversionError) as caught:
                tfjs.run(graph, np.zeros((1, 3, 3, 2), np.float32))
            self.assertIn(says, str(caught.exception))
        # Weights the manifest does not account for.
        g = GraphWriter()
        g.const("w", np.ones(4))
        g.data += b"\0\0\0\0"
        g.op("out", "Mul", ["input", "w"])
        with tempfile.TemporaryDirectory() as d:
            with self.assertRaises(tfjs.ConversionError) as caught:
                tfjs.load(g.write(d, ["out"], [1, 4]))
        self.assertIn("weight shards hold 20 bytes, the manifest names 16", str(caught.exception))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
