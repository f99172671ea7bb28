"""The ONNX Runtime library the application uses, driven from Python through its C interface, to
run a converted graph once and read every output (float, 32-bit or 64-bit integer tensors).

The C interface is a table of function pointers from OrtGetApiBase()->GetApi(1); its entries have
fixed positions, kept stable by the runtime across versions.
"""
import ctypes

import numpy as np

_SLOTS = {
    "GetErrorMessage": 2, "CreateEnv": 3, "CreateSessionFromArray": 8, "Run": 9,
    "CreateSessionOptions": 10, "SetIntraOpNumThreads": 24, "SessionGetOutputCount": 31,
    "SessionGetInputName": 36, "SessionGetOutputName": 37, "CreateTensorWithDataAsOrtValue": 49,
    "GetTensorMutableData": 51, "GetTensorElementType": 60, "GetDimensionsCount": 61,
    "GetDimensions": 62, "GetTensorTypeAndShape": 65, "CreateCpuMemoryInfo": 69, "AllocatorFree": 76,
    "GetAllocatorWithDefaultOptions": 78, "ReleaseEnv": 92, "ReleaseStatus": 93, "ReleaseMemoryInfo": 94,
    "ReleaseSession": 95, "ReleaseValue": 96, "ReleaseTensorTypeAndShapeInfo": 99,
    "ReleaseSessionOptions": 100,
}
_ELEMENTS = {1: np.float32, 6: np.int32, 7: np.int64, 9: np.bool_}
_P = ctypes.c_void_p


class RuntimeError_(Exception):
    pass


class Runtime:
    def __init__(self, library):
        self._lib = ctypes.CDLL(library)
        self._lib.OrtGetApiBase.restype = ctypes.POINTER(_P)
        base = self._lib.OrtGetApiBase()
        get_api = ctypes.CFUNCTYPE(_P, ctypes.c_uint32)(base[0])
        self._table = ctypes.cast(get_api(1), ctypes.POINTER(_P))
        if not self._table:
            raise RuntimeError_(f"{library} has no ONNX Runtime interface")
        self._env = _P()
        self._check(self._fn("CreateEnv", ctypes.c_int, ctypes.c_char_p, ctypes.POINTER(_P))(
            3, b"tessaline-build", ctypes.byref(self._env)))

    def _fn(self, name, *args):
        return ctypes.CFUNCTYPE(_P, *args)(self._table[_SLOTS[name]])

    def _check(self, status):
        if status:
            text = ctypes.CFUNCTYPE(ctypes.c_char_p, _P)(self._table[_SLOTS["GetErrorMessage"]])(status)
            self._fn("ReleaseStatus", _P)(status)
            raise RuntimeError_(text.decode(errors="replace"))

    def run(self, model_bytes, data):
        """Every output of the model for one float input, by name, in the model's order."""
        options, session = _P(), _P()
        self._check(self._fn("CreateSessionOptions", ctypes.POINTER(_P))(ctypes.byref(options)))
        self._check(self._fn("SetIntraOpNumThreads", _P, ctypes.c_int)(options, 1))
        buf = ctypes.create_string_buffer(model_bytes, len(model_bytes))
        try:
            self._check(self._fn("CreateSessionFromArray", _P, _P, ctypes.c_size_t, _P, ctypes.POINTER(_P))(
                self._env, buf, len(model_bytes), options, ctypes.byref(session)))
        finally:
            self._fn("ReleaseSessionOptions", _P)(options)
        try:
            return self._run(session, np.ascontiguousarray(data, np.float32))
        finally:
            self._fn("ReleaseSession", _P)(session)

    def _run(self, session, data):
        allocator = _P()
        self._check(self._fn("GetAllocatorWithDefaultOptions", ctypes.POINTER(_P))(ctypes.byref(allocator)))

        def name(slot, i):
            raw = ctypes.c_char_p()
            self._check(self._fn(slot, _P, ctypes.c_size_t, _P, ctypes.POINTER(ctypes.c_char_p))(
                session, i, allocator, ctypes.byref(raw)))
            text = raw.value.decode()
            self._fn("AllocatorFree", _P, _P)(allocator, ctypes.cast(raw, _P))
            return text

        count = ctypes.c_size_t()
        self._check(self._fn("SessionGetOutputCount", _P, ctypes.POINTER(ctypes.c_size_t))(session, ctypes.byref(count)))
        in_name = name("SessionGetInputName", 0).encode()
        out_names = [name("SessionGetOutputName", i).encode() for i in range(count.value)]
        memory = _P()
        self._check(self._fn("CreateCpuMemoryInfo", ctypes.c_int, ctypes.c_int, ctypes.POINTER(_P))(
            1, 0, ctypes.byref(memory)))
        shape = (ctypes.c_int64 * data.ndim)(*data.shape)
        tensor = _P()
        try:
            self._check(self._fn("CreateTensorWithDataAsOrtValue", _P, _P, ctypes.c_size_t, _P, ctypes.c_size_t,
                                 ctypes.c_int, ctypes.POINTER(_P))(
                memory, data.ctypes.data, data.nbytes, shape, data.ndim, 1, ctypes.byref(tensor)))
        finally:
            self._fn("ReleaseMemoryInfo", _P)(memory)
        n = len(out_names)
        values = (_P * n)()
        try:
            self._check(self._fn("Run", _P, _P, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(_P), ctypes.c_size_t,
                                 ctypes.POINTER(ctypes.c_char_p), ctypes.c_size_t, ctypes.POINTER(_P))(
                session, None, (ctypes.c_char_p * 1)(in_name), (_P * 1)(tensor), 1,
                (ctypes.c_char_p * n)(*out_names), n, values))
            return {o.decode(): self._read(v) for o, v in zip(out_names, values)}
        finally:
            self._fn("ReleaseValue", _P)(tensor)
            for v in values:
                if v:
                    self._fn("ReleaseValue", _P)(v)

    def _read(self, value):
        info = _P()
        self._check(self._fn("GetTensorTypeAndShape", _P, ctypes.POINTER(_P))(value, ctypes.byref(info)))
        try:
            kind, rank = ctypes.c_int(), ctypes.c_size_t()
            self._check(self._fn("GetTensorElementType", _P, ctypes.POINTER(ctypes.c_int))(info, ctypes.byref(kind)))
            self._check(self._fn("GetDimensionsCount", _P, ctypes.POINTER(ctypes.c_size_t))(info, ctypes.byref(rank)))
            dims = (ctypes.c_int64 * rank.value)()
            self._check(self._fn("GetDimensions", _P, ctypes.POINTER(ctypes.c_int64), ctypes.c_size_t)(
                info, dims, rank.value))
        finally:
            self._fn("ReleaseTensorTypeAndShapeInfo", _P)(info)
        if kind.value not in _ELEMENTS:
            raise RuntimeError_(f"output of element type {kind.value} cannot be read")
        dtype = np.dtype(_ELEMENTS[kind.value])
        shape = tuple(dims)
        at = _P()
        self._check(self._fn("GetTensorMutableData", _P, ctypes.POINTER(_P))(value, ctypes.byref(at)))
        size = int(np.prod(shape)) if shape else 1
        if size == 0:
            return np.zeros(shape, dtype)
        raw = ctypes.string_at(at, size * dtype.itemsize)
        return np.frombuffer(raw, dtype).reshape(shape).copy()
