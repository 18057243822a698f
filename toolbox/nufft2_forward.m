function varargout = nufft2_forward(varargin)
%NUFFT2_FORWARD  Forward 2-D nonuniform FFT: an N2 x N1 array at K points.
%
%   t = nufft2_forward(xi1, xi2, data)
%   t = nufft2_forward(xi1, xi2, data, tol)
%   T = nufft2_forward(xi1, xi2, D [, tol])    D N2 x N1 x C: T K x C
%
%   Returns the complex K x 1 column t with
%
%                  N2-1 N1-1
%       t_k  =     sum  sum  f(r,c) * exp(-2*pi*1i*(j*xi2_k/N2 + i*xi1_k/N1))
%                  r=0  c=0
%
%   where f = data, [N2, N1] = size(data), f(r,c) is data(r+1,c+1) in host
%   indexing, and the frequencies are j = r - floor(N2/2) along the rows and
%   i = c - floor(N1/2) along the columns: data(floor(N2/2)+1, floor(N1/2)+1)
%   holds the zero frequency.  Any N1, N2 >= 1 work, odd ones too.  t(k+1)
%   is the value at the point (xi1(k+1), xi2(k+1)), points counted in the
%   storage order of xi1 and xi2 whatever their shapes.  The host's fft2
%   transforms the pre-compensated array on a 2*N2 x 2*N1 grid, and
%   Gaussian interpolation gives the values at the points.  This is the
%   adjoint of N1*N2 * nufft2_adjoint(xi1, xi2, ., N1, N2).
%
%   Arguments (more than four are refused)
%     xi1, xi2  the K points: full double or single arrays of any shape
%               with K elements each; real and finite.  Complex points are
%               refused unless their imaginary parts are all zero: points
%               stored as k = kx + 1i*ky go in as real(k), imag(k).  xi1
%               goes with the columns and N1, xi2 with the rows and N2.  t
%               is periodic in them: xi1 + N1 gives the same value up to
%               rounding; one period is [-N1/2, N1/2) (N1/2 is the same
%               point as -N1/2).
%     data      the N2 x N1 array f: a full double or single array with
%               two dimensions, real or complex; at least 1 x 1 unless
%               there are no points.  Its element count is not tied to K.
%               Or an N2 x N1 x C stack of C arrays (coils, say): t is then
%               K x C, and t(:, c) has exactly the bits of the call on
%               data(:, :, c) alone (each page takes the precision its own
%               call would take, and gets its own FFT), while the points'
%               work (sort, reduction, window factors) is done once; for
%               several pages, faster than one call each.  An N2 x N1 x 0
%               stack gives K x 0 (as nufft2_adjoint gives N2 x N1 x 0 for
%               K x 0 data).
%     tol       optional accuracy, 1e-20 <= tol < 10; absent or [] means
%               1e-11.  One real number of any numeric class: a value
%               with more than one element ([1e-5 1]), a complex value
%               with a nonzero imaginary part, a logical or a sparse
%               value is refused.  The working tolerance
%               eps = tol/10 fixes the Gaussian's rate
%               tau = pi^2/(-2*log(eps)) and its half-width
%               w = floor(sqrt(-log(eps)/tau)) grid points (w = 12 at the
%               default).  The interpolation runs in single precision when
%               tol >= 1e-7, N1 and N2 are below 2^24 and floats can carry
%               data: the largest magnitude of its real and imaginary
%               parts lies within [2^-64, 2^64] (data that is all zero or
%               holds a NaN or an Inf counts as carried, since the result
%               is exact or non-finite either way); otherwise in double
%               precision, whatever the tol.
%   Single arguments are converted exactly to double: t is double, with the
%   bits of the call on double() of the same arguments.  t is complex, but
%   Octave turns a complex result whose imaginary parts are all zero into a
%   real array, so iscomplex(t) may be false.
%
%   Conventions of the field, mapped onto xi (N the size along that axis):
%     k in cycles per field of view (MRI k-space, -N/2 <= k < N/2): xi = k;
%     normalised frequency, -0.5 <= k < 0.5:                       xi = N*k;
%     radians, -pi <= omega < pi:                       xi = N*omega/(2*pi).
%   A wrong convention gives no error, only wrong values: passing
%   normalised or radian coordinates unconverted gave values off by 9.2
%   and 4.3 times their norm on a 128 x 128 phantom
%   (scripts/accuracy_conventions.m).
%
%   Accuracy, measured against exact sums by scripts/accuracy (sizes from
%   1 x 1 to 65536 wide, 10^4 points over three periods, the worst of four
%   draws per size): the largest error relative to max(abs(t)) is
%     double precision, 1e-12 <= tol < 1     between 0.2*tol and 16*tol, by
%                      where tol falls between two half-widths w: 3.9e-11
%                      at the default, 7.4e-8 at tol = 9.9e-8;
%     double precision, 1e-20 <= tol < 1e-12 5.5e-13 to 3.5e-11 (rounding,
%                      magnified by the deconvolution): no better than
%                      about 5.5e-13, reached near tol = 5e-15;
%     single precision, 1e-7 <= tol < 1      the double-precision error at
%                      that tol or the rounding of floats, the larger; the
%                      rounding is at most max(2e-5, 3.5e-8 * max(N1, N2)),
%                      a bound with a margin over what was measured:
%                      1.3e-5 on grids up to 64 wide, 9.9e-5 at 4096 wide,
%                      1.8e-3 at 65536 wide.  Very many points per grid
%                      cell raise the adjoint's rounding further (2.4e-5
%                      with 4e5 points on a 3 x 2 grid);
%     either path, tol >= 1                  no accuracy: 0.15 at 1, 1.4 at
%                      5, 1.3e3 times the largest value at 9.99.
%   Where the single-precision path is taken and its expected error exceeds
%   10*tol or reaches it (tol <= 2e-6 on any grid, tol = 1e-5 on grids
%   wider than 2857), the call warns with the identifier
%   gaussgrid:nufft2_forward:singlePrecisionAccuracy, stating the expected
%   error of the float rounding; at tol >= 1 the same warning says that
%   there is no accuracy and how large the error grows near tol = 10.
%   warning('off', id) silences it.  It warns once per
%   load of the module: clear nufft2_forward shows it again (a function
%   handle to the module keeps it loaded).  A tol below 1e-7 selects double
%   precision.  The results are the same either way.
%   Each value depends only on its own point: permuting the points
%   permutes t bit for bit.
%
%   Host calls: a build without threads asks the host for sort (the order
%   of the points), fftshift, fft2 and fftshift; the default (threaded)
%   build, or one made with GAUSSGRID_HOST_ROAD=fft, asks for fft2 alone
%   (on the same array) and orders and shifts by itself, so that a user
%   function shadowing sort or fftshift is not called there.  Both give the
%   same bits.
%
%   Errors, each with the identifier gaussgrid:nufft2_forward:<kind>
%   (Octave prefixes the message with 'nufft2_forward: '; those about the
%   arguments are raised before anything is allocated):
%     tooManyOutputs   2 outputs were requested, but there is only one:
%                        t = nufft2_forward(xi1, xi2, data [, tol])
%     missingArgument  Input format: [xi1, xi2, data]
%     tooManyInputs    5 arguments were given, but nufft2_forward takes at
%                        most 4: t = nufft2_forward(xi1, xi2, data [, tol])
%                        (with five, the message adds that the forward
%                        transform takes the grid size from data)
%     badType          xi1 must be a full (non-sparse) double or single
%                        array (got a m x n c array)       (xi2, data alike)
%                      tol must be a real numeric scalar (got a m x n c
%                        array)                     (logical, sparse alike)
%     notScalar        tol must be a scalar (got a m x n array)
%     sizeMismatch     Inconsistent size of positions and data: xi1 has k1
%                        elements (m x n), xi2 has k2 (m x n)
%                        numel(xi1) differs from numel(xi2); a hint follows
%                        where xi1 looks like a K x 2 trajectory.
%     complexArgument  xi1 must be real, but it is complex (the imaginary
%                        part of element k is v); pass real(k), imag(k) as
%                        xi1, xi2 for positions stored as k = xi1 + 1i*xi2
%                      tol must be real, but it is complex (imaginary part
%                        v); pass real(tol) if its real part is meant
%     notFinite        xi1 must contain only finite values   (xi2 alike)
%     badDimensions    data must be an N2 x N1 array or an N2 x N1 x C
%                        stack of C of them; it has n dimensions
%     tooSmall         data must have at least one row and one column (got
%                        m x n)           empty data with at least one point.
%     badTol           tol must be a finite number with 0 < tol < 10 (got v)
%                        (for a tol of 10 or more the message adds that
%                        the forward transform takes the grid size from
%                        data: N1, N2 are the adjoint's arguments)
%                      tol = v is below 1e-20: double precision cannot
%                        deliver more than about 1e-13; results would be
%                        less accurate than at the default
%     tooLarge         N1 = n1 and N2 = n2 are too large: the 2*N2 x 2*N1
%                        grid must have fewer than 2^31 elements
%                      xi1 has m x n elements; at most 2147483647 are
%                        supported                           (xi2 alike)
%                      data has n rows; at most 2147483647 are supported
%                        (columns too; a single stack of any size is copied
%                        to double at its full size)
%     outOfMemory      out of memory for the point buffers
%                      out of memory for the interpolation tables of the
%                        oversampled grid
%                      out of memory converting single values to double
%                        (under Octave an allocation that fails raises
%                        Octave's own error instead, "failed to allocate
%                        ... bytes" or the like, without this identifier)
%   A batch of C pages holds at most two 2*N2 x 2*N1 grids at a time, as
%   one page does, and the factors of the K points (48 bytes a point).
%     hostFunction     only if a host function misbehaves (say a user
%                      function of the same name earlier on the path):
%                      the host's sort returned an order that is not a
%                        permutation of 1..K
%                      the host's sort returned a m x n c array as the
%                        order vector; expected K double elements (and
%                        where which finds sort)
%                      the host's fft2 returned a m x n c array; expected
%                        2*N2 x 2*N1 double    (fftshift alike; c the
%                        class, and an array of more than two dimensions
%                        shows them all), followed by where the host's
%                        which finds the function: "(fft2 is /home/u/fft2.m,
%                        as which('fft2') finds it)", the file to rename
%                      the host's fft2 returned nothing; expected 2*N2 x
%                        2*N1 double (and where which finds it)
%                      the host's fft2 failed (status s)
%                                                  (fftshift, sort alike)
%   A host function that raises an error ends the call with its own
%   message.  Whatever ends the call, it leaves no memory behind.
%
%   Threads: t has the same bits for every thread count of the module (a
%   threaded build, the default, splits large calls across up to
%   OMP_NUM_THREADS threads, never more than the processors; in a forked
%   process a call runs on its calling thread).  The host's fft2 is not
%   covered: Octave's FFT threads follow OMP_NUM_THREADS as well and may
%   change the last bits for some sizes; fftw('threads', n) pins them.
%
%   Example: compare with the direct sum
%     N1 = 16;  N2 = 12;  K = 300;
%     f = randn(N2, N1) + 1i * randn(N2, N1);
%     xi1 = (rand(K, 1) - 0.5) * N1;  xi2 = (rand(K, 1) - 0.5) * N2;
%     t = nufft2_forward(xi1, xi2, f);
%     [ii, jj] = meshgrid((0:N1-1) - floor(N1/2), (0:N2-1) - floor(N2/2));
%     e = zeros(K, 1);
%     for k = 1:K
%       e(k) = sum(sum(f .* exp(-2i*pi*(jj*xi2(k)/N2 + ii*xi1(k)/N1))));
%     end
%     max(abs(t - e)) / max(abs(e))      % about 1e-11
%
%   See also nufft2_adjoint.

% This file holds the help text; the compiled module of the same name
% beside it takes precedence when it is there.
error('gaussgrid:missingModule', ...
      'nufft2_forward: the compiled module is missing; build it and put it beside this file');
end

%!function e = direct_sum (xi1, xi2, f)
%!  [N2, N1] = size (f);
%!  [ii, jj] = meshgrid ((0:N1-1) - floor (N1/2), (0:N2-1) - floor (N2/2));
%!  e = zeros (numel (xi1), 1);
%!  for k = 1:numel (xi1)
%!    e(k) = sum (sum (f .* exp (-2i*pi*(jj*xi2(k)/N2 + ii*xi1(k)/N1))));
%!  end
%!endfunction

%!test
%! ## N1, N2, tol ([]: default), bound on the relative error
%! cases = {8, 8, [], 1e-10;  16, 12, [], 1e-10;  7, 5, [], 1e-10;
%!          3, 2, [], 1e-10;  16, 12, 1e-5, 1e-5;  16, 12, 1e-7, 1e-5};
%! rand ("seed", 2);  randn ("seed", 2);
%! for n = 1:rows (cases)
%!   [N1, N2, tol, bound] = cases{n, :};
%!   f = randn (N2, N1) + 1i * randn (N2, N1);
%!   xi1 = [(rand(100, 1) - 0.5) * 3 * N1; -N1/2; N1/2];
%!   xi2 = [(rand(100, 1) - 0.5) * 3 * N2; N2/2; -N2/2];
%!   t = nufft2_forward (xi1, xi2, f, tol);
%!   e = direct_sum (xi1, xi2, f);
%!   assert (size (t), [102, 1]);
%!   assert (max (abs (t - e)) / max (abs (e)) < bound);
%! end

%!test
%! ## A stack of two pages: each column is its own call, bit for bit.
%! f = cat (3, magic (6), 1i * magic (6)');  xi1 = [0.5; -2; 2.9];  xi2 = [1; -0.75; 2];
%! t = nufft2_forward (xi1, xi2, f);
%! assert (size (t), [3, 2]);
%! for c = 1:2
%!   assert (isequal (t(:, c), nufft2_forward (xi1, xi2, f(:, :, c))));
%! end

%!test
%! ## Permuting the points permutes the values bit for bit; t is a column
%! ## in the storage order of xi1 whatever its shape.
%! f = randn (8, 10);  xi1 = (rand (3, 7) - 0.5) * 10;  xi2 = (rand (21, 1) - 0.5) * 8;
%! t = nufft2_forward (xi1, xi2, f);
%! p = randperm (21);
%! assert (size (t), [21, 1]);
%! assert (nufft2_forward (xi1(p), xi2(p), f), t(p));

%!assert (size (nufft2_forward ([], [], zeros (8, 6))), [0, 1])

%!error <Input format: \[xi1, xi2, data\]> nufft2_forward (1, 2)
%!error <Inconsistent size of positions and data> nufft2_forward (1:10, 1:9, ones (8))
%!error <xi2 must be a full \(non-sparse\) double or single array> nufft2_forward (1, int8 (2), ones (8))
%!error <xi2 must be real> nufft2_forward (1, 2i, ones (8))
%!assert (nufft2_forward (single (0.5), 2, single (magic (4))), nufft2_forward (0.5, 2, magic (4)))
%!error <xi1 must contain only finite values> nufft2_forward (Inf, 2, ones (8))
%!error <data must have at least one row and one column> nufft2_forward (1, 2, zeros (0, 3))
%!error <data must be an N2 x N1 array or an N2 x N1 x C stack of C of them; it has 4 dimensions> nufft2_forward (1, 2, ones (2, 3, 2, 2))
%!error <tol must be a finite number with 0 < tol < 10> nufft2_forward (1, 2, ones (8), 0)
